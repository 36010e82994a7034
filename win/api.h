#pragma once
// The calls the program makes, under their Windows names and meanings. They act on the
// current desktop (win/desktop.h). Texts are std::string holding bytes; where Windows
// takes a buffer size, the size counts the terminating zero as it does there.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "win/types.h"

namespace win {

inline constexpr int CW_USEDEFAULT = static_cast<int>(0x80000000u);

// Windows.
HWND CreateWindowEx(std::uint32_t exStyle, std::string_view className, std::string_view windowName,
                    std::uint32_t style, int x, int y, int width, int height, HWND parent, int id,
                    HINSTANCE instance);
bool DestroyWindow(HWND hwnd);
bool IsWindow(HWND hwnd);
bool IsWindowVisible(HWND hwnd);
bool IsWindowEnabled(HWND hwnd);
bool EnableWindow(HWND hwnd, bool enable);
bool ShowWindow(HWND hwnd, int command);  // returns whether it was visible before
HWND GetParent(HWND hwnd);
HWND GetDesktopWindow();
HWND GetTopWindow(HWND hwnd);  // 0 or the desktop: the top-level window at the top
HWND GetNextWindow(HWND hwnd, UINT relation);
HWND GetWindow(HWND hwnd, UINT relation);
// The top-level window with this class (nullptr: any) and caption (nullptr: any).
HWND FindWindow(const char* className, const char* windowName);
std::string GetWindowText(HWND hwnd, int maxCount = 65536);  // at most maxCount - 1 bytes
bool SetWindowText(HWND hwnd, std::string_view text);
int GetWindowTextLength(HWND hwnd);
std::uint32_t GetWindowWord(HWND hwnd, int index);  // GWW_ID, GWW_HINSTANCE
std::uint32_t GetClassWord(HWND hwnd, int index);   // GCW_HICON
std::uint32_t GetWindowLong(HWND hwnd, int index);  // GWL_STYLE
std::string GetClassName(HWND hwnd);
std::string GetModuleFileName(HINSTANCE instance, int maxCount = 65536);
HINSTANCE GetProgramInstance();  // the module of the running executable
HWND SetFocus(HWND hwnd);        // returns the window that had the focus
HWND GetFocus();
HWND GetActiveWindow();
bool BringWindowToTop(HWND hwnd);
bool GetWindowRect(HWND hwnd, RECT* rect);  // screen coordinates, frame included
bool GetClientRect(HWND hwnd, RECT* rect);
// Sends WM_SIZE when the size changes.
bool MoveWindow(HWND hwnd, int x, int y, int width, int height, bool repaint);
int GetSystemMetrics(int index);

// Classes, default procedures.
struct WNDCLASS {
    WNDPROC lpfnWndProc;
    HINSTANCE hInstance = 0;
    HICON hIcon = 0;
    std::string lpszClassName;
};
bool RegisterClass(const WNDCLASS& wc);
bool GetClassInfo(HINSTANCE instance, std::string_view className, WNDCLASS* out);
LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Subclassing, as SetWindowLong with GWL_WNDPROC: gives one window a procedure of its own
// and returns the one it had.
WNDPROC SetWindowProc(HWND hwnd, WNDPROC proc);

// Messages.
LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
bool PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);
// Runs the message loop until a quit is posted; onIdle runs whenever the queue is empty
// and returns true while it wants to run again without waiting for a message.
int RunMessageLoop(std::function<bool()> onIdle);

// What a screen reader says of a window where its caption alone does not say it (a
// button's "<" or "}", an icon): a name, and a sentence of what it does that is also its
// tooltip.
bool SetWindowDescription(HWND hwnd, std::string_view name, std::string_view description);

// An edit's selection in bytes, start and end in either order: EM_SETSEL without its
// 16-bit positions, for texts longer than that.
bool SetEditSelection(HWND edit, std::size_t start, std::size_t end);

// Message boxes: the body (text), the caption and MB_ flags; returns IDOK, IDYES or IDNO.
int MessageBox(HWND owner, std::string_view text, std::string_view caption, UINT type);

// Icons, cursors, painting.
HICON LoadIcon(HINSTANCE instance, std::string_view name);  // letter case aside
// Adds an icon resource to a module (our stand-in for linking a resource file).
HICON AddIconResource(HINSTANCE instance, std::string_view name, std::string image);
HCURSOR LoadCursor(HINSTANCE instance, Cursor cursor);
HCURSOR SetCursor(HCURSOR cursor);
struct PAINTSTRUCT {
    HDC hdc = 0;
    bool fErase = false;
};
HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps);
void EndPaint(HWND hwnd, const PAINTSTRUCT* ps);
HDC GetDC(HWND hwnd);
int ReleaseDC(HWND hwnd, HDC hdc);
bool DrawIcon(HDC hdc, int x, int y, HICON icon);
bool InvalidateRect(HWND hwnd, const RECT* rect, bool erase);
void UpdateWindow(HWND hwnd);
SIZE GetTextExtent(HDC hdc, std::string_view text);

// Global memory and the clipboard.
HGLOBAL GlobalAlloc(UINT flags, std::size_t bytes);  // always zero-filled
char* GlobalLock(HGLOBAL block);
bool GlobalUnlock(HGLOBAL block);
std::size_t GlobalSize(HGLOBAL block);
HGLOBAL GlobalFree(HGLOBAL block);  // 0 on success
bool OpenClipboard(HWND owner);     // fails while another window has it open
bool EmptyClipboard();
HGLOBAL SetClipboardData(UINT format, HGLOBAL block);  // the clipboard owns the block
HGLOBAL GetClipboardData(UINT format);                 // still the clipboard's
bool CloseClipboard();
bool IsClipboardFormatAvailable(UINT format);

// Time.
std::uint32_t GetTickCount();

}  // namespace win
