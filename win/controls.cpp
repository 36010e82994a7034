// The standard controls: push button, check box and group box, static text, icon and
// frame, edit.
#include <algorithm>
#include <cstring>

#include "win/api.h"
#include "win/clipboard.h"
#include "win/desktop.h"
#include "win/dialog.h"

namespace win {

namespace {

LRESULT ButtonProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    WindowRecord* box = Desktop::Current().Find(hwnd);
    bool checkBox = box != nullptr && (box->Style & BS_TYPEMASK) == BS_AUTOCHECKBOX;
    if (msg == BM_GETCHECK) {
        return checkBox ? static_cast<LRESULT>(box->Check) : 0;
    }
    if (msg == BM_SETCHECK) {
        if (checkBox && box->Check != wParam) {
            box->Check = wParam == BST_CHECKED ? BST_CHECKED : BST_UNCHECKED;
            Desktop::Current().Changed(hwnd, WindowChange::Check);
        }
        return 0;
    }
    if (msg == BM_CLICK) {
        const WindowRecord* w = Desktop::Current().Info(hwnd);
        // A group box is a button by class but cannot be pressed.
        if (w != nullptr && w->Enabled && (w->Style & BS_TYPEMASK) != BS_GROUPBOX) {
            // A check box turns over before its parent hears of the click.
            if (checkBox) {
                SendMessage(hwnd, BM_SETCHECK,
                            box->Check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED, 0);
            }
            SendMessage(GetParent(hwnd), WM_COMMAND,
                        MAKEWPARAM(static_cast<std::uint16_t>(w->Id), BN_CLICKED),
                        static_cast<LPARAM>(hwnd));
        }
        return 0;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

LRESULT StaticProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    WindowRecord* w = Desktop::Current().Find(hwnd);
    bool icon = w != nullptr && (w->Style & SS_TYPEMASK) == SS_ICON;
    if (icon && msg == WM_CREATE) {
        // An icon control names its icon resource in its text.
        w->Icon = LoadIcon(w->Instance, w->Text);
        return 0;
    }
    if (icon && msg == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        if (w->Icon != 0) {
            DrawIcon(dc, 0, 0, w->Icon);
        }
        EndPaint(hwnd, &ps);
        return 0;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

// How many characters an edit takes: its limit, and for one that does not scroll
// horizontally only as many as fit in its width (a margin of two pixels each side).
std::size_t EditCapacity(const WindowRecord& w) {
    if ((w.Style & ES_AUTOHSCROLL) != 0) {
        return w.Limit;
    }
    int charWidth = std::max(1, Desktop::Current().Front().TextExtent("0").cx);
    int fit = std::max(0, (w.Rect.Width() - 4) / charWidth);
    return std::min(w.Limit, static_cast<std::size_t>(fit));
}

// Puts text in place of the selection, as much as the edit has room for; the caret ends
// after what went in.
void ReplaceSelection(WindowRecord& w, std::string_view text) {
    if ((w.Style & ES_READONLY) != 0) {
        return;  // a read-only edit can be selected and copied, not changed
    }
    std::size_t start = std::min(w.SelStart, w.Text.size());
    std::size_t end = std::min(std::max(w.SelEnd, start), w.Text.size());
    std::size_t kept = w.Text.size() - (end - start);
    std::size_t capacity = EditCapacity(w);
    std::size_t room = capacity > kept ? capacity - kept : 0;
    std::string_view in = text.substr(0, std::min(room, text.size()));
    w.Text.replace(start, end - start, in);
    w.SelStart = w.SelEnd = start + in.size();
    Desktop::Current().Changed(w.Handle, WindowChange::Text);
}

LRESULT EditProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Desktop& d = Desktop::Current();
    WindowRecord* w = d.Find(hwnd);
    if (w == nullptr) {
        return 0;
    }
    switch (msg) {
        case WM_SETTEXT:
            w->SelStart = w->SelEnd = 0;
            return DefWindowProc(hwnd, msg, wParam, lParam);
        case EM_LIMITTEXT:
            w->Limit = wParam != 0 ? wParam : 30000;
            return 0;
        case EM_SETSEL:
            return SetEditSelection(hwnd, LOWORD(static_cast<std::uintptr_t>(lParam)),
                                    HIWORD(static_cast<std::uintptr_t>(lParam)));
        case EM_GETSEL:
            return MAKELPARAM(static_cast<std::uint16_t>(w->SelStart),
                              static_cast<std::uint16_t>(w->SelEnd));
        case EM_REPLACESEL:
            ReplaceSelection(*w, lParam != 0 ? reinterpret_cast<const char*>(lParam) : "");
            return 0;
        case WM_CUT:
            SendMessage(hwnd, WM_COPY, 0, 0);
            SendMessage(hwnd, WM_CLEAR, 0, 0);
            return 0;
        case WM_COPY: {
            if (w->SelEnd <= w->SelStart) {
                return 0;  // nothing selected: the clipboard keeps what it has
            }
            std::string text = w->Text.substr(w->SelStart, w->SelEnd - w->SelStart);
            PutClipboardText(hwnd, text);
            return 0;
        }
        case WM_PASTE: {
            ClipboardSession clipboard(hwnd);
            if (!clipboard.IsOpen()) {
                return 0;
            }
            if (std::optional<std::string> text = clipboard.Text()) {
                if (WindowRecord* again = d.Find(hwnd)) {
                    ReplaceSelection(*again, *text);
                }
            }
            return 0;
        }
        case WM_CLEAR:
            ReplaceSelection(*w, "");
            return 0;
        default:
            return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

}  // namespace

bool SetEditSelection(HWND edit, std::size_t start, std::size_t end) {
    Desktop& d = Desktop::Current();
    WindowRecord* w = d.Find(edit);
    if (w == nullptr) {
        return false;
    }
    if (start > end) {
        std::swap(start, end);
    }
    w->SelStart = std::min(start, w->Text.size());
    w->SelEnd = std::min(end, w->Text.size());
    d.Changed(edit, WindowChange::Text);
    return true;
}

void RegisterStandardClasses() {
    RegisterClass({ButtonProc, 0, 0, "BUTTON"});
    RegisterClass({StaticProc, 0, 0, "STATIC"});
    RegisterClass({EditProc, 0, 0, "EDIT"});
    RegisterClass({DefDlgProc, 0, 0, kDialogClass});
}

}  // namespace win
