#pragma once
// Dialog templates as data, modeless and modal dialogs made from them, dialog items, and
// the one-line input dialog.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "win/types.h"

namespace win {

inline constexpr const char* kDialogClass = "#32770";

// One control of a template; position and size in dialog units.
struct DialogItem {
    std::string ClassName;  // "BUTTON", "STATIC", "EDIT"
    int Id = -1;
    std::string Text;
    int X = 0, Y = 0, Cx = 0, Cy = 0;
    std::uint32_t Style = 0;  // WS_CHILD and WS_VISIBLE are added when the item is made
};

// The frame of the program's modal dialogs: a pop-up with caption bar, system menu and
// modal frame, in the template's font.
inline constexpr std::uint32_t kModalDialogStyle =
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;

struct DialogTemplate {
    std::string Name;
    std::string Caption;
    std::uint32_t Style = 0;
    int X = 0, Y = 0, Cx = 0, Cy = 0;  // dialog units; the size is the client area
    std::string FontName;
    int FontSize = 0;
    std::string ClassName;  // empty: the standard dialog class
    std::vector<DialogItem> Items;
};

// Shorthands for template rows.
DialogItem PushButton(int id, std::string text, int x, int y, int cx, int cy,
                      std::uint32_t style = BS_PUSHBUTTON | WS_TABSTOP);
DialogItem GroupBox(std::string text, int x, int y, int cx, int cy);
DialogItem StaticText(int id, std::string text, int x, int y, int cx, int cy,
                      std::uint32_t style = SS_LEFT);
DialogItem IconItem(std::string iconName, int x, int y, int cx, int cy);
DialogItem BlackFrame(int id, std::string text, int x, int y, int cx, int cy);
DialogItem EditBox(int id, int x, int y, int cx, int cy,
                   std::uint32_t style = ES_LEFT | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP);

// Dialog units to pixels with the base units of the template's font.
RECT DialogUnitsToPixels(const DialogTemplate& tmpl, int x, int y, int cx, int cy);

// A modeless dialog: the window is made, its controls in template order, then the
// dialog procedure gets WM_INITDIALOG. Shown when the template style has WS_VISIBLE.
HWND CreateDialog(HINSTANCE instance, const DialogTemplate& tmpl, HWND parent, DLGPROC proc);
// A modal dialog: the owner is disabled while it runs; returns what EndDialog was given
// (IDCANCEL when the dialog went away without it).
int DialogBox(HINSTANCE instance, const DialogTemplate& tmpl, HWND owner, DLGPROC proc);
bool EndDialog(HWND dialog, int result);
LRESULT DefDlgProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// The keyboard of a dialog, for a key the person pressed while it is active: Enter presses
// the focused push button or else the default one (a multi-line edit keeps its Enter),
// Escape is Cancel, and a letter (with Alt, or alone outside an edit) goes to the control
// whose caption underlines it: a button is pressed, a label moves the focus to the next
// control that takes it, and a letter several share moves the focus among them. True when
// the dialog took the key; the focused control does not get it then.
bool IsDialogMessage(HWND dialog, const MSG& msg);
// Whether a control of a dialog takes the focus: push buttons and edits.
bool TakesFocus(HWND control);

HWND GetDlgItem(HWND dialog, int id);
LRESULT SendDlgItemMessage(HWND dialog, int id, UINT msg, WPARAM wParam, LPARAM lParam);
bool SetDlgItemText(HWND dialog, int id, std::string_view text);
std::string GetDlgItemText(HWND dialog, int id, int maxCount = 65536);
// Windows' conversion: leading spaces skipped, a sign only when isSigned, digits to the
// end; out of the 16-bit range or anything else is a failure (0, translated false).
UINT GetDlgItemInt(HWND dialog, int id, bool* translated, bool isSigned);
bool SetDlgItemInt(HWND dialog, int id, UINT value, bool isSigned);

// The one-line input dialog: caption, prompt, and an edit field that starts with `text`
// and takes at most maxLength characters. Returns the entered text, or nothing on Cancel.
inline constexpr int kInputPromptId = 101;
inline constexpr int kInputEditId = 100;
const DialogTemplate& InputDialogTemplate();
std::optional<std::string> InputBox(HWND owner, std::string_view title, std::string_view prompt,
                                    std::string_view text, std::size_t maxLength);

}  // namespace win
