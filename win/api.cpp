/*
 * Implements a set of Windows-style calls on top of the current Desktop, which holds the window
 * records, classes, input state, memory blocks and clipboard. Calls look a handle up, with Info to
 * read and Find to change, and answer 0, false or an empty value when it names no window. Changes
 * are stored in the record and announced through Changed, while the front end supplies metrics,
 * message boxes and the cursor. Text, size, focus and painting also travel as messages, so a
 * window's own procedure can answer them, with DefWindowProc as the fallback. Such a procedure may
 * destroy the window, which is why handles are looked up again after a send.
 */
#include "win/api.h"

#include <algorithm>
#include <cstring>

#include "win/desktop.h"
#include "win/text.h"

namespace win {

namespace {

Desktop& D() {
    return Desktop::Current();
}

// Frame widths of a window: a caption bar (which holds the top border) and a one-pixel
// border, or only the border.
RECT FrameOf(const WindowRecord& w) {
    FrontEnd& f = D().Front();
    int bx = f.SystemMetric(SM_CXBORDER);
    int by = f.SystemMetric(SM_CYBORDER);
    // In Windows WS_CAPTION spans two bits, one of them WS_BORDER, so the whole mask is compared;
    // a single bit of it means a plain border. The RECT holds four widths, not corners: with a
    // border of 1 and a caption of 20 the result is {1, 20, 1, 1}.
    if ((w.Style & WS_CAPTION) == WS_CAPTION) {
        return {bx, f.SystemMetric(SM_CYCAPTION), bx, by};
    }
    if ((w.Style & (WS_BORDER | WS_DLGFRAME | WS_THICKFRAME)) != 0) {
        return {bx, by, bx, by};
    }
    return {0, 0, 0, 0};
}

// Screen position of the top-left corner of a window's client area.
void ClientOrigin(const WindowRecord& w, int& x, int& y) {
    RECT frame = FrameOf(w);
    x = w.Rect.left + frame.left;
    y = w.Rect.top + frame.top;
    // A child's Rect is relative to its parent's client area, so the parent's own origin is added,
    // up to the top-level window. A parent at (100, 50) with a frame of 1 and 20 puts the client
    // area of a borderless child at (10, 10) on screen at (111, 80).
    if (w.Parent != 0) {
        if (const WindowRecord* p = D().Info(w.Parent)) {
            int px, py;
            ClientOrigin(*p, px, py);
            x += px;
            y += py;
        }
    }
}

// Pairs EnterModal with LeaveModal for the life of a local variable, so the modal state also ends
// on an early return or an exception.
struct ModalScope {
    ModalScope() { D().EnterModal(); }
    ~ModalScope() { D().LeaveModal(); }
};

}  // namespace

HWND CreateWindowEx(std::uint32_t exStyle, std::string_view className, std::string_view windowName,
                    std::uint32_t style, int x, int y, int width, int height, HWND parent, int id,
                    HINSTANCE instance) {
    Desktop& d = D();
    const WindowClassRecord* cls = d.FindClass(std::string(className));
    // An unknown class or a parent that no longer exists gives 0 before anything is created, and
    // so does a child without a parent.
    if (cls == nullptr || (parent != 0 && !IsWindow(parent))) {
        return 0;
    }
    bool child = (style & WS_CHILD) != 0;
    if (child && parent == 0) {
        return 0;
    }
    WindowRecord w;
    // The parent argument has two meanings: for a child it is the window that contains it, for a
    // top-level window merely its owner. The id is kept only for children.
    w.Parent = child ? parent : 0;
    w.Owner = child ? 0 : parent;
    w.ClassName = cls->Name;
    w.Instance = instance;
    w.Id = child ? id : 0;
    w.Text = std::string(UpToZero(windowName));
    // Visibility is held back so that WM_CREATE runs on a hidden window. ShowWindow turns it on
    // below, along with the repaint and activation that go with it.
    w.Style = style & ~WS_VISIBLE;
    w.ExStyle = exStyle;
    w.Proc = cls->Proc;
    w.Enabled = (style & WS_DISABLED) == 0;
    if (x == CW_USEDEFAULT) {
        // Where Windows would choose: a cascade from the top-left corner.
        int n = static_cast<int>(d.TopLevel().size() % 8);
        // Both coordinates come from the cascade when x is CW_USEDEFAULT, whatever y says. With
        // three top-level windows the new one lands at (96, 96); with eight the count wraps and it
        // starts again at (24, 24).
        x = 24 + 24 * n;
        y = 24 + 24 * n;
    }
    w.Rect = {x, y, x + width, y + height};
    HWND hwnd = d.CreateWindowRecord(std::move(w));
    d.Front().WindowCreated(hwnd);
    // A procedure refuses its creation by answering -1; the window, already known to the front
    // end, is then destroyed and the caller gets 0.
    if (SendMessage(hwnd, WM_CREATE, 0, 0) == -1) {
        DestroyWindow(hwnd);
        return 0;
    }
    // The handler for WM_CREATE may have destroyed the window, so the handle is checked before it
    // is shown and again before it is returned.
    if ((style & WS_VISIBLE) != 0 && IsWindow(hwnd)) {
        ShowWindow(hwnd, SW_SHOW);
    }
    return IsWindow(hwnd) ? hwnd : 0;
}

bool DestroyWindow(HWND hwnd) {
    if (!IsWindow(hwnd) || hwnd == Desktop::kDesktopWindow) {
        return false;
    }
    D().Destroy(hwnd);
    return true;
}

bool IsWindow(HWND hwnd) {
    return hwnd != 0 && D().Info(hwnd) != nullptr;
}

bool IsWindowVisible(HWND hwnd) {
    const WindowRecord* w = D().Info(hwnd);
    // A window counts as visible only when it and every ancestor are marked visible; owners are
    // not asked. A hidden parent thus hides its children without changing their own flags.
    while (w != nullptr) {
        if (!w->Visible) {
            return false;
        }
        if (w->Parent == 0) {
            return true;
        }
        w = D().Info(w->Parent);
    }
    return false;
}

bool IsWindowEnabled(HWND hwnd) {
    const WindowRecord* w = D().Info(hwnd);
    return w != nullptr && w->Enabled;
}

bool EnableWindow(HWND hwnd, bool enable) {
    WindowRecord* w = D().Find(hwnd);
    if (w == nullptr) {
        return false;
    }
    // The result tells whether the window was disabled before, not whether the call worked. A
    // missing window gives false too.
    bool wasDisabled = !w->Enabled;
    if (w->Enabled != enable) {
        w->Enabled = enable;
        D().Changed(hwnd, WindowChange::Enabled);
    }
    return wasDisabled;
}

bool ShowWindow(HWND hwnd, int command) {
    Desktop& d = D();
    WindowRecord* w = d.Find(hwnd);
    if (w == nullptr || hwnd == Desktop::kDesktopWindow) {
        return false;
    }
    // The result is the earlier visibility, so showing a hidden window for the first time returns
    // false.
    bool was = w->Visible;
    bool show = command != SW_HIDE;
    if (was != show) {
        w->Visible = show;
        if (show) {
            w->Invalid = true;
            w->EraseDue = true;
        } else {
            // The focus does not stay in a window nobody can see.
            for (HWND f = d.Input.Focus; f != 0; f = d.Info(f) ? d.Info(f)->Parent : 0) {
                // The walk starts at the focused window and climbs, so hiding any ancestor of it
                // clears the focus as well.
                if (f == hwnd) {
                    d.Input.Focus = 0;
                    break;
                }
            }
        }
        d.Changed(hwnd, WindowChange::Visibility);
        d.Front().Wake();
    }
    // This also runs for a window already visible, so showing it again raises and activates it.
    // Children and SW_SHOWNOACTIVATE leave the order and the active window alone.
    if (show && w->Parent == 0 && command != SW_SHOWNOACTIVATE) {
        d.BringToTop(hwnd);
        d.Input.Active = hwnd;
    }
    return was;
}

HWND GetParent(HWND hwnd) {
    const WindowRecord* w = D().Info(hwnd);
    if (w == nullptr) {
        return 0;
    }
    // A top-level window has no parent but may have an owner, which is returned instead; use
    // Parent in the record when only containment matters.
    return w->Parent != 0 ? w->Parent : w->Owner;
}

HWND GetDesktopWindow() {
    return Desktop::kDesktopWindow;
}

HWND GetTopWindow(HWND hwnd) {
    if (hwnd == 0) {
        hwnd = Desktop::kDesktopWindow;
    }
    const WindowRecord* w = D().Info(hwnd);
    return (w == nullptr || w->Children.empty()) ? 0 : w->Children.front();
}

HWND GetWindow(HWND hwnd, UINT relation) {
    Desktop& d = D();
    const WindowRecord* w = d.Info(hwnd);
    if (w == nullptr) {
        return 0;
    }
    if (relation == GW_CHILD) {
        return w->Children.empty() ? 0 : w->Children.front();
    }
    if (relation == GW_OWNER) {
        return w->Owner;
    }
    if (hwnd == Desktop::kDesktopWindow) {
        return 0;
    }
    // Next moves toward the back of the sibling list and previous toward the front. For 8 in the
    // list 5, 8, 9 they are 9 and 5, and next from 9 is 0.
    const std::vector<HWND>& siblings = d.SiblingsOf(*w);
    auto it = std::find(siblings.begin(), siblings.end(), hwnd);
    switch (relation) {
        case GW_HWNDFIRST:
            return siblings.front();
        case GW_HWNDLAST:
            return siblings.back();
        case GW_HWNDNEXT:
            return (it == siblings.end() || it + 1 == siblings.end()) ? 0 : *(it + 1);
        case GW_HWNDPREV:
            return (it == siblings.begin() || it == siblings.end()) ? 0 : *(it - 1);
        default:
            return 0;
    }
}

HWND GetNextWindow(HWND hwnd, UINT relation) {
    return GetWindow(hwnd, relation);
}

// A null argument matches anything. The class is compared without case but the title exactly, and
// the first match in the order of the top-level list wins.
HWND FindWindow(const char* className, const char* windowName) {
    Desktop& d = D();
    for (HWND hwnd : d.TopLevel()) {
        const WindowRecord* w = d.Info(hwnd);
        if (className != nullptr && !EqualNoCase(w->ClassName, className)) {
            continue;
        }
        if (windowName != nullptr && w->Text != windowName) {
            continue;
        }
        return hwnd;
    }
    return 0;
}

std::string GetWindowText(HWND hwnd, int maxCount) {
    if (maxCount <= 0 || !IsWindow(hwnd)) {
        return {};
    }
    // Room for what the window holds, at most maxCount with the terminating zero.
    LRESULT length = SendMessage(hwnd, WM_GETTEXTLENGTH, 0, 0);
    // The buffer includes the terminating zero: a text of 5 with maxCount 100 takes 6 bytes, while
    // maxCount 4 takes 4 and leaves room for 3 characters.
    maxCount = static_cast<int>(std::clamp<LRESULT>(length + 1, 1, maxCount));
    std::string buffer(static_cast<std::size_t>(maxCount), '\0');
    LRESULT n = SendMessage(hwnd, WM_GETTEXT, static_cast<WPARAM>(maxCount),
                            reinterpret_cast<LPARAM>(buffer.data()));
    // The count comes from the window's procedure, so it is held to what the buffer can contain
    // before the zero and the unused rest are cut off.
    buffer.resize(static_cast<std::size_t>(std::clamp<LRESULT>(n, 0, maxCount - 1)));
    return buffer;
}

bool SetWindowText(HWND hwnd, std::string_view text) {
    // A string_view need not end in a zero, but WM_SETTEXT carries a bare C string. The copy lives
    // only for the send, so a procedure must take its own.
    std::string copy(UpToZero(text));
    return SendMessage(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(copy.c_str())) != 0;
}

// Answers for GWL_STYLE alone. CreateWindowEx strips WS_VISIBLE from the stored style, so ask
// IsWindowVisible about visibility.
std::uint32_t GetWindowLong(HWND hwnd, int index) {
    const WindowRecord* w = D().Info(hwnd);
    return w != nullptr && index == GWL_STYLE ? w->Style : 0;
}

bool SetWindowDescription(HWND hwnd, std::string_view name, std::string_view description) {
    WindowRecord* w = D().Find(hwnd);
    if (w == nullptr) {
        return false;
    }
    w->AccessibleName = name;
    w->Description = description;
    D().Changed(hwnd, WindowChange::Description);
    return true;
}

int GetWindowTextLength(HWND hwnd) {
    return static_cast<int>(SendMessage(hwnd, WM_GETTEXTLENGTH, 0, 0));
}

std::uint32_t GetWindowWord(HWND hwnd, int index) {
    const WindowRecord* w = D().Info(hwnd);
    if (w == nullptr) {
        return 0;
    }
    switch (index) {
        case GWW_ID:
            // Ids are cut to 16 bits, so an id of -1 reads back as 65535.
            return static_cast<std::uint16_t>(w->Id);
        case GWW_HINSTANCE:
            return w->Instance;
        default:
            return 0;
    }
}

std::uint32_t GetClassWord(HWND hwnd, int index) {
    const WindowRecord* w = D().Info(hwnd);
    if (w == nullptr || index != GCW_HICON) {
        return 0;
    }
    const WindowClassRecord* cls = D().FindClass(w->ClassName);
    return cls != nullptr ? cls->Icon : 0;
}

std::string GetClassName(HWND hwnd) {
    const WindowRecord* w = D().Info(hwnd);
    return w != nullptr ? w->ClassName : std::string();
}

std::string GetModuleFileName(HINSTANCE instance, int maxCount) {
    const std::string* name = D().ModuleFileName(instance);
    if (name == nullptr || maxCount <= 0) {
        return {};
    }
    // maxCount counts a terminating zero, as in Windows, although a string is returned: 8 gives at
    // most 7 characters.
    return name->substr(0, static_cast<std::size_t>(maxCount - 1));
}

HINSTANCE GetProgramInstance() {
    return 1;
}

// The old window hears WM_KILLFOCUS while it still has the focus, and the new one hears
// WM_SETFOCUS after the focus and the active window have changed; each message names the other
// window. Passing 0 only takes the focus away. Setting the focus where it already is sends
// nothing.
HWND SetFocus(HWND hwnd) {
    Desktop& d = D();
    if (hwnd != 0 && !IsWindow(hwnd)) {
        return 0;
    }
    HWND previous = d.Input.Focus;
    if (previous == hwnd) {
        return previous;
    }
    if (previous != 0) {
        SendMessage(previous, WM_KILLFOCUS, hwnd, 0);
    }
    d.Input.Focus = hwnd;
    if (hwnd != 0) {
        // Giving a window the focus activates its top-level window.
        HWND top = hwnd;
        while (d.Info(top) != nullptr && d.Info(top)->Parent != 0) {
            top = d.Info(top)->Parent;
        }
        d.BringToTop(top);
        d.Input.Active = top;
        SendMessage(hwnd, WM_SETFOCUS, previous, 0);
        d.Changed(hwnd, WindowChange::Focus);
    }
    // Either handler may have destroyed the old window, so its handle is returned only if it still
    // exists.
    return IsWindow(previous) ? previous : 0;
}

HWND GetFocus() {
    // The stored handle can outlive its window, so it is checked on reading; GetActiveWindow does
    // the same.
    return IsWindow(D().Input.Focus) ? D().Input.Focus : 0;
}

HWND GetActiveWindow() {
    return IsWindow(D().Input.Active) ? D().Input.Active : 0;
}

bool BringWindowToTop(HWND hwnd) {
    if (!IsWindow(hwnd)) {
        return false;
    }
    D().BringToTop(hwnd);
    return true;
}

bool GetWindowRect(HWND hwnd, RECT* rect) {
    const WindowRecord* w = D().Info(hwnd);
    if (w == nullptr || rect == nullptr) {
        return false;
    }
    int x = w->Rect.left, y = w->Rect.top;
    // A child's place is relative to its parent, so the parent's client origin replaces x and y
    // before the child's offset is added. If that origin is (111, 80), a child of 30 by 20 at (5,
    // 5) gives {116, 85, 146, 105}.
    if (w->Parent != 0) {
        ClientOrigin(*D().Info(w->Parent), x, y);
        x += w->Rect.left;
        y += w->Rect.top;
    }
    *rect = {x, y, x + w->Rect.Width(), y + w->Rect.Height()};
    return true;
}

bool GetClientRect(HWND hwnd, RECT* rect) {
    const WindowRecord* w = D().Info(hwnd);
    if (w == nullptr || rect == nullptr) {
        return false;
    }
    // Client coordinates start at (0, 0), so only the size matters. A window of 480 by 320 with a
    // caption of 20 and borders of 1 leaves 478 by 299; one smaller than its frame gives 0, not a
    // negative size.
    RECT f = FrameOf(*w);
    *rect = {0, 0, std::max(0, w->Rect.Width() - f.left - f.right),
             std::max(0, w->Rect.Height() - f.top - f.bottom)};
    return true;
}

bool MoveWindow(HWND hwnd, int x, int y, int width, int height, bool repaint) {
    WindowRecord* w = D().Find(hwnd);
    if (w == nullptr) {
        return false;
    }
    bool resized = w->Rect.Width() != width || w->Rect.Height() != height;
    // The new rectangle is stored before WM_SIZE goes out, so GetClientRect and the handler see
    // the new size. The message carries the client size, not the outer one, and a move without
    // resizing sends none.
    w->Rect = {x, y, x + width, y + height};
    D().Changed(hwnd, WindowChange::Position);
    if (resized) {
        RECT client;
        GetClientRect(hwnd, &client);
        SendMessage(hwnd, WM_SIZE, 0,
                    MAKELPARAM(static_cast<std::uint16_t>(client.Width()),
                               static_cast<std::uint16_t>(client.Height())));
    }
    if (repaint) {
        InvalidateRect(hwnd, nullptr, true);
    }
    return true;
}

int GetSystemMetrics(int index) {
    return D().Front().SystemMetric(index);
}

bool RegisterClass(const WNDCLASS& wc) {
    // The record takes the same four values in another order than WNDCLASS, the name first.
    return D().RegisterClassRecord({wc.lpszClassName, wc.hInstance, wc.lpfnWndProc, wc.hIcon});
}

bool GetClassInfo(HINSTANCE instance, std::string_view className, WNDCLASS* out) {
    const WindowClassRecord* cls = D().FindClass(std::string(className));
    if (cls == nullptr) {
        return false;
    }
    // With a null out the call only tells whether the class exists. The instance plays no part in
    // the lookup.
    if (out != nullptr) {
        *out = {cls->Proc, cls->Instance, cls->Icon, cls->Name};
    }
    return true;
}

// The previous procedure is returned so that a replacement can pass on what it does not handle.
// This affects one window; its class keeps the procedure it was registered with.
WNDPROC SetWindowProc(HWND hwnd, WNDPROC proc) {
    WindowRecord* w = D().Find(hwnd);
    if (w == nullptr) {
        return nullptr;
    }
    WNDPROC old = std::move(w->Proc);
    w->Proc = std::move(proc);
    return old;
}

LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Desktop& d = D();
    WindowRecord* w = d.Find(hwnd);
    if (w == nullptr) {
        return 0;
    }
    switch (msg) {
        case WM_SETTEXT:
            w->Text = lParam != 0 ? reinterpret_cast<const char*>(lParam) : "";
            d.Changed(hwnd, WindowChange::Text);
            return 1;
        case WM_GETTEXT: {
            // wParam is the buffer size with its zero, and a size of 0 would wrap around in the
            // subtraction below. For the text "Notepad" and a size of 5, "Note" and a zero are
            // copied and 4 is returned.
            if (wParam == 0 || lParam == 0) {
                return 0;
            }
            std::size_t n = std::min<std::size_t>(w->Text.size(), wParam - 1);
            char* out = reinterpret_cast<char*>(lParam);
            std::memcpy(out, w->Text.data(), n);
            out[n] = '\0';
            return static_cast<LRESULT>(n);
        }
        case WM_GETTEXTLENGTH:
            return static_cast<LRESULT>(w->Text.size());
        case WM_CLOSE:
            DestroyWindow(hwnd);
            return 0;
        // A window that draws nothing must still go through BeginPaint, which clears Invalid;
        // otherwise UpdateWindow would send WM_PAINT again each time.
        case WM_PAINT: {
            PAINTSTRUCT ps;
            BeginPaint(hwnd, &ps);
            EndPaint(hwnd, &ps);
            return 0;
        }
        case WM_ERASEBKGND:
            return 1;
        default:
            return 0;
    }
}

LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return D().Send(hwnd, msg, wParam, lParam);
}

bool PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return D().Post(hwnd, msg, wParam, lParam);
}

void PostQuitMessage(int exitCode) {
    D().PostQuit(exitCode);
}

int RunMessageLoop(std::function<bool()> onIdle) {
    return D().RunMessageLoop(std::move(onIdle));
}

int MessageBox(HWND owner, std::string_view text, std::string_view caption, UINT type) {
    ModalScope modal;
    // An owner that no longer exists becomes 0, so the box is still shown, without an owner.
    MessageBoxRequest request{IsWindow(owner) ? owner : 0, std::string(UpToZero(caption)),
                              std::string(UpToZero(text)), type};
    return D().Front().ShowMessageBox(request);
}

HICON LoadIcon(HINSTANCE instance, std::string_view name) {
    return D().FindIcon(instance, std::string(name));
}

HICON AddIconResource(HINSTANCE instance, std::string_view name, std::string image) {
    return D().AddIcon(instance, std::string(name), std::move(image));
}

HCURSOR LoadCursor(HINSTANCE, Cursor cursor) {
    // These two handles are the numbering SetCursor relies on: it takes 2 for the wait cursor and
    // any other value for the arrow.
    return cursor == Cursor::Wait ? 2 : 1;
}

HCURSOR SetCursor(HCURSOR cursor) {
    Desktop& d = D();
    HCURSOR previous = d.Input.Cursor;
    d.Input.Cursor = cursor;
    d.Front().SetCursor(cursor == 2 ? Cursor::Wait : Cursor::Arrow);
    return previous;
}

HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps) {
    WindowRecord* w = D().Find(hwnd);
    if (w == nullptr) {
        return 0;
    }
    bool erase = w->EraseDue;
    // Both flags are cleared before the erase message, so an InvalidateRect made by its handler
    // stays pending for the next paint.
    w->Invalid = false;
    w->EraseDue = false;
    if (erase) {
        // Painted is the list DrawIcon appends to. It is emptied only when an erase is due, so
        // painting without one adds to the icons already there.
        w->Painted.clear();
        SendMessage(hwnd, WM_ERASEBKGND, hwnd, 0);
    }
    if (ps != nullptr) {
        *ps = {hwnd, erase};
    }
    // A device context is the window's handle itself. That is why DrawIcon can look its HDC up as
    // a window, and why ReleaseDC only compares the two.
    return hwnd;
}

void EndPaint(HWND hwnd, const PAINTSTRUCT*) {
    if (IsWindow(hwnd)) {
        D().Changed(hwnd, WindowChange::Paint);
    }
}

HDC GetDC(HWND hwnd) {
    return IsWindow(hwnd) ? hwnd : 0;
}

int ReleaseDC(HWND hwnd, HDC hdc) {
    return hdc == hwnd ? 1 : 0;
}

// Nothing is drawn here: the icon and its place are recorded in the window, and EndPaint announces
// the change. An icon without an image is refused.
bool DrawIcon(HDC hdc, int x, int y, HICON icon) {
    WindowRecord* w = D().Find(hdc);
    if (w == nullptr || D().IconImage(icon) == nullptr) {
        return false;
    }
    w->Painted.push_back({x, y, icon});
    return true;
}

bool InvalidateRect(HWND hwnd, const RECT*, bool erase) {
    WindowRecord* w = D().Find(hwnd);
    if (w == nullptr) {
        return false;
    }
    w->Invalid = true;
    // The rectangle is ignored and the whole window marked. A requested erase stays due until the
    // next BeginPaint, even if a later call asks for none.
    w->EraseDue = w->EraseDue || erase;
    D().Front().Wake();
    return true;
}

void UpdateWindow(HWND hwnd) {
    WindowRecord* w = D().Find(hwnd);
    // Sends WM_PAINT at once, but only when something is due and the window can be seen; a hidden
    // window stays marked until later.
    if (w != nullptr && w->Invalid && IsWindowVisible(hwnd)) {
        SendMessage(hwnd, WM_PAINT, 0, 0);
    }
}

SIZE GetTextExtent(HDC hdc, std::string_view text) {
    return IsWindow(hdc) ? D().Front().TextExtent(std::string(text)) : SIZE{};
}

HGLOBAL GlobalAlloc(UINT, std::size_t bytes) {
    return D().Alloc(bytes);
}
char* GlobalLock(HGLOBAL block) {
    return D().Lock(block);
}
bool GlobalUnlock(HGLOBAL block) {
    return D().Lock(block) != nullptr;
}
std::size_t GlobalSize(HGLOBAL block) {
    return D().BlockSize(block);
}
HGLOBAL GlobalFree(HGLOBAL block) {
    // Success is 0 and failure returns the block itself, as in Windows, so a nonzero result means
    // that it was not freed.
    return D().Free(block) ? 0 : block;
}

bool OpenClipboard(HWND owner) {
    return D().OpenClipboard(owner);
}
bool EmptyClipboard() {
    return D().EmptyClipboard();
}
HGLOBAL SetClipboardData(UINT format, HGLOBAL block) {
    // CF_TEXT is the one format handled; for others the result is 0 and the desktop is not asked.
    return format == CF_TEXT ? D().SetClipboardText(block) : 0;
}
HGLOBAL GetClipboardData(UINT format) {
    return format == CF_TEXT ? D().ClipboardText() : 0;
}
bool CloseClipboard() {
    return D().CloseClipboard();
}
bool IsClipboardFormatAvailable(UINT format) {
    return format == CF_TEXT && D().ClipboardHasText();
}

std::uint32_t GetTickCount() {
    return D().Ticks();
}

}  // namespace win
