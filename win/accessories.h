#pragma once
// The programs that come with the desktop: Notepad, a plain text editor, and Write, which
// shows a document read-only. WinExec starts them as "NOTEPAD.EXE" and "WRITE.EXE".

#include <span>
#include <string>
#include <string_view>

#include "win/types.h"

namespace win {

inline constexpr const char* kNotepadClass = "Notepad";
inline constexpr const char* kWriteClass = "Write";
inline constexpr int kDocumentEditId = 15;

// Notepad's commands (WM_COMMAND ids to its top-level window).
inline constexpr int kNotepadSelectAll = 7;
inline constexpr int kNotepadNew = 9;
inline constexpr int kNotepadOpen = 10;
inline constexpr int kNotepadSave = 11;
inline constexpr int kNotepadSaveAs = 12;

// An item of an accessory's menu bar: the message it sends, to the top-level window or to
// its edit control. An empty text is a separator; keys are a shortcut as "Ctrl+S".
struct MenuItem {
    std::string_view Menu;  // "&File", "&Edit"
    std::string_view Text;
    std::string_view Keys;
    UINT Message = 0;
    WPARAM WParam = 0;
    bool ToEdit = false;
};

// The menu bar of the accessory whose top-level window has this class; empty for a
// window without one.
std::span<const MenuItem> AccessoryMenu(std::string_view className);

// A Notepad window captioned "Notepad - " and the file's name, or "Notepad - (Untitled)";
// its first child is its edit control. `file` is one file name (the whole tail of the
// command line), opened byte for byte; a name that does not exist yet is a new file of
// that name, and a mask or nothing gives an untitled window. Closing it with changes
// asks whether to save them.
HWND StartNotepad(const std::string& file, int show);

// A Write window captioned "Write - " and the file's name that shows the file read-only.
// Its edit holds the document's text; a front end that can shows it formatted.
HWND StartWrite(const std::string& file, int show);

// Registers both with the desktop's programs.
void RegisterAccessories();

}  // namespace win
