/*
 * Builds dialogs from templates, runs them modally and gives them their keyboard. CreateDialog
 * turns template units into pixels, makes the window and its controls and sends WM_INITDIALOG;
 * DialogBox wraps it, disabling the owner and handing the wait to the front end's RunModal until
 * EndDialog has marked the record. Messages go to DefDlgProc, which asks the dialog's own
 * procedure first and falls back to defaults. IsDialogMessage is offered key messages and turns
 * Enter, Escape and underlined letters into clicks, commands or focus moves. InputBox uses these
 * parts to ask for one line of text.
 */
#include "win/dialog.h"

#include <algorithm>
#include <cstdio>

#include "win/api.h"
#include "win/desktop.h"
#include "win/text.h"

namespace win {

DialogItem PushButton(int id, std::string text, int x, int y, int cx, int cy, std::uint32_t style) {
    return {"BUTTON", id, std::move(text), x, y, cx, cy, style};
}
DialogItem GroupBox(std::string text, int x, int y, int cx, int cy) {
    return {"BUTTON", -1, std::move(text), x, y, cx, cy, BS_GROUPBOX};
}
DialogItem StaticText(int id, std::string text, int x, int y, int cx, int cy, std::uint32_t style) {
    return {"STATIC", id, std::move(text), x, y, cx, cy, style};
}
// The text of an icon control is the name of its icon, not a caption.
DialogItem IconItem(std::string iconName, int x, int y, int cx, int cy) {
    return {"STATIC", -1, std::move(iconName), x, y, cx, cy, SS_ICON};
}
DialogItem BlackFrame(int id, std::string text, int x, int y, int cx, int cy) {
    return {"STATIC", id, std::move(text), x, y, cx, cy, SS_BLACKFRAME};
}
DialogItem EditBox(int id, int x, int y, int cx, int cy, std::uint32_t style) {
    return {"EDIT", id, "", x, y, cx, cy, style};
}

// A horizontal unit is a quarter of the font's base width, a vertical one an eighth of its base
// height. Position and size are rounded apart, so equal controls stay equally wide wherever they
// stand: with a base width of 7, x 1 and width 1 give left 1 and right 2, not 3.
RECT DialogUnitsToPixels(const DialogTemplate& tmpl, int x, int y, int cx, int cy) {
    SIZE base = Desktop::Current().Front().DialogBaseUnits(tmpl.FontName, tmpl.FontSize);
    auto h = [&](int v) { return v * base.cx / 4; };
    auto v = [&](int u) { return u * base.cy / 8; };
    return {h(x), v(y), h(x) + h(cx), v(y) + v(cy)};
}

HWND CreateDialog(HINSTANCE instance, const DialogTemplate& tmpl, HWND parent, DLGPROC proc) {
    Desktop& d = Desktop::Current();
    std::string cls = tmpl.ClassName.empty() ? kDialogClass : tmpl.ClassName;
    RECT client = DialogUnitsToPixels(tmpl, tmpl.X, tmpl.Y, tmpl.Cx, tmpl.Cy);
    // The template gives the client area; the frame goes around it.
    int frameX = 0, frameTop = 0, frameBottom = 0;
    // WS_CAPTION is two bits, WS_BORDER and WS_DLGFRAME together, so the whole mask is compared; a
    // plain border must not count as a caption.
    if ((tmpl.Style & WS_CAPTION) == WS_CAPTION) {
        frameX = GetSystemMetrics(SM_CXBORDER);
        frameTop = GetSystemMetrics(SM_CYCAPTION);
        frameBottom = GetSystemMetrics(SM_CYBORDER);
    } else if ((tmpl.Style & (WS_BORDER | WS_DLGFRAME | DS_MODALFRAME)) != 0) {
        frameX = frameTop = frameBottom = GetSystemMetrics(SM_CXBORDER);
    }
    int x = client.left, y = client.top;
    if (parent != 0) {
        RECT pr;
        GetWindowRect(parent, &pr);
        RECT pc;
        GetClientRect(parent, &pc);
        // Relative to the owner's client area, as dialogs are placed.
        x += pr.left + (pr.Width() - pc.Width()) / 2;
        // Measured up from the bottom edge, so whatever stands above the client area need not be
        // known: bottom 500, client height 400 and border 1 put its top at 99.
        y += pr.bottom - pc.Height() - GetSystemMetrics(SM_CYBORDER);
    }
    // The window is made hidden and shown at the end, when its controls exist and WM_INITDIALOG
    // has been handled.
    std::uint32_t style = tmpl.Style & ~WS_VISIBLE;
    // A modal frame without a caption was measured above with a border, so the window gets one to
    // match.
    if ((tmpl.Style & DS_MODALFRAME) != 0 && (style & WS_CAPTION) != WS_CAPTION) {
        style |= WS_BORDER;
    }
    // With no parent, a base of 8 by 16, a caption of 20 and a border of 1, a template at 20, 20
    // of 200 by 62 units has its client area at 40, 40 of 400 by 124 pixels, and so becomes a
    // window at 39, 20 of 402 by 145.
    HWND dlg = CreateWindowEx(0, cls, tmpl.Caption, style, x - frameX, y - frameTop,
                              client.Width() + 2 * frameX, client.Height() + frameTop + frameBottom,
                              parent, 0, instance);
    if (dlg == 0) {
        return 0;
    }
    WindowRecord* w = d.Find(dlg);
    w->IsDialog = true;
    // Set before the controls are made, so a message that reaches the dialog while they are
    // created finds its procedure.
    w->DialogProc = std::move(proc);
    w->DialogFont = tmpl.FontName;
    w->DialogFontSize = tmpl.FontSize;
    for (const DialogItem& item : tmpl.Items) {
        RECT r = DialogUnitsToPixels(tmpl, item.X, item.Y, item.Cx, item.Cy);
        CreateWindowEx(0, item.ClassName, item.Text, item.Style | WS_CHILD | WS_VISIBLE, r.left,
                       r.top, r.Width(), r.Height(), dlg, item.Id, instance);
    }
    if (SendMessage(dlg, WM_INITDIALOG, 0, 0) != 0 && IsWindow(dlg)) {
        // The first control that takes Tab gets the focus.
        for (HWND c = GetWindow(dlg, GW_CHILD); c != 0; c = GetWindow(c, GW_HWNDNEXT)) {
            if ((d.Info(c)->Style & WS_TABSTOP) != 0) {
                SetFocus(c);
                break;
            }
        }
    }
    if ((tmpl.Style & WS_VISIBLE) != 0 && IsWindow(dlg)) {
        ShowWindow(dlg, SW_SHOW);
    }
    // The procedure may have destroyed the dialog while it was set up, so the handle is tested
    // once more and 0 returned if it is gone.
    return IsWindow(dlg) ? dlg : 0;
}

int DialogBox(HINSTANCE instance, const DialogTemplate& tmpl, HWND owner, DLGPROC proc) {
    Desktop& d = Desktop::Current();
    // Counted before the dialog is created, so the idle hook already keeps out while WM_INITDIALOG
    // is handled.
    d.EnterModal();
    // EnableWindow tells whether the window was disabled before. An owner that an outer dialog had
    // already disabled is therefore left disabled at the end.
    bool ownerWasEnabled = IsWindow(owner) && !EnableWindow(owner, false);
    HWND previousFocus = GetFocus();
    HWND dlg = CreateDialog(instance, tmpl, owner, std::move(proc));
    // Stands when the dialog could not be made, was destroyed, or the modal loop ended without an
    // EndDialog.
    int result = IDCANCEL;
    if (dlg != 0) {
        ShowWindow(dlg, SW_SHOW);
        d.Front().RunModal(d, dlg);
        // Read before DestroyWindow, because the result lives in the window's record.
        if (const WindowRecord* w = d.Info(dlg); w != nullptr && w->DialogEnded) {
            result = w->DialogResult;
        }
        DestroyWindow(dlg);
    }
    if (ownerWasEnabled) {
        EnableWindow(owner, true);
    }
    // The control may have gone while the dialog ran. Handles are not reused, so a live one is
    // still the same window.
    if (IsWindow(previousFocus)) {
        SetFocus(previousFocus);
    }
    d.LeaveModal();
    return result;
}

// Marks the dialog and wakes the front end, but destroys nothing: the procedure that calls this
// goes on with a live window, and DialogBox destroys it after RunModal returns.
bool EndDialog(HWND dialog, int result) {
    WindowRecord* w = Desktop::Current().Find(dialog);
    if (w == nullptr || !w->IsDialog) {
        return false;
    }
    w->DialogEnded = true;
    w->DialogResult = result;
    Desktop::Current().Front().Wake();
    return true;
}

LRESULT DefDlgProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    WindowRecord* w = Desktop::Current().Find(hwnd);
    if (w == nullptr) {
        return 0;
    }
    if (w->DialogProc) {
        DLGPROC proc = w->DialogProc;
        // The procedure says only whether it handled the message, so the sender sees 1 and not a
        // result of its own. It may also have destroyed the window, so w is not used after this
        // call.
        if (proc(hwnd, msg, wParam, lParam)) {
            return 1;
        }
    }
    if (msg == WM_CLOSE) {
        // The system menu's Close is the Cancel of a dialog.
        SendMessage(hwnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        return 0;
    }
    if (msg == WM_INITDIALOG) {
        return 1;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

namespace {

const WindowRecord* Rec(HWND hwnd) {
    return Desktop::Current().Info(hwnd);
}

// Check boxes pass too: whatever BUTTON is not a group box counts, since it can be clicked and
// focused.
bool IsPushButton(const WindowRecord& w) {
    return EqualNoCase(w.ClassName, "BUTTON") && (w.Style & BS_TYPEMASK) != BS_GROUPBOX;
}

bool IsTextStatic(const WindowRecord& w) {
    std::uint32_t type = w.Style & SS_TYPEMASK;
    return EqualNoCase(w.ClassName, "STATIC") &&
           (type == SS_LEFT || type == SS_CENTER || type == SS_RIGHT);
}

bool TakesInput(HWND hwnd) {
    return IsWindowVisible(hwnd) && IsWindowEnabled(hwnd);
}

// The character after a single "&" of a caption ("&&" is a plain "&"), as a code point;
// 0 for none.
char32_t MnemonicOf(std::string_view text) {
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '&') {
            continue;
        }
        // A doubled "&" is stepped over as a pair, so "Save && &Quit" gives Q and not the second
        // "&".
        if (text[i + 1] == '&') {
            ++i;
            continue;
        }
        auto lead = static_cast<unsigned char>(text[i + 1]);
        // The first byte of a UTF-8 character tells its length, and the mask below keeps its value
        // bits. For é, bytes C3 A9, n is 2, the lead gives 3, and 3 * 64 + 0x29 is 0xE9. A caption
        // cut off inside a character stops at its end.
        std::size_t n = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        char32_t c = n == 1 ? lead : lead & (0x7F >> n);
        for (std::size_t k = 1; k < n && i + 1 + k < text.size(); ++k) {
            c = (c << 6) | (static_cast<unsigned char>(text[i + 1 + k]) & 0x3F);
        }
        return c;
    }
    return 0;
}

// Folds A to Z only; other letters must match in the case they are written in.
char32_t LowerLetter(char32_t c) {
    return c >= 'A' && c <= 'Z' ? c + 32 : c;
}

bool PressEnter(HWND dialog, HWND focus, const WindowRecord* f) {
    // A focused button is what Enter presses, even when another one is the default.
    if (f != nullptr && f->Parent == dialog && IsPushButton(*f)) {
        SendMessage(focus, BM_CLICK, 0, 0);
        return true;
    }
    // Used when no control has the default style. The dialog gets this command even if it has no
    // such button, with 0 as the button's handle.
    int id = IDOK;
    for (HWND c = GetWindow(dialog, GW_CHILD); c != 0; c = GetWindow(c, GW_HWNDNEXT)) {
        const WindowRecord* r = Rec(c);
        if (IsPushButton(*r) && (r->Style & BS_TYPEMASK) == BS_DEFPUSHBUTTON) {
            id = r->Id;
            break;
        }
    }
    HWND button = GetDlgItem(dialog, id);
    // A default button that is hidden or disabled is not pressed, yet the key still counts as used
    // up.
    if (button == 0 || TakesInput(button)) {
        SendMessage(dialog, WM_COMMAND, MAKEWPARAM(static_cast<std::uint16_t>(id), BN_CLICKED),
                    static_cast<LPARAM>(button));
    }
    return true;
}

bool PressMnemonic(HWND dialog, HWND focus, char32_t letter) {
    // The controls whose caption underlines that letter, in template order.
    std::vector<HWND> controls, matches;
    for (HWND c = GetWindow(dialog, GW_CHILD); c != 0; c = GetWindow(c, GW_HWNDNEXT)) {
        controls.push_back(c);
        const WindowRecord* r = Rec(c);
        if ((IsPushButton(*r) || IsTextStatic(*r)) && TakesInput(c) &&
            LowerLetter(MnemonicOf(r->Text)) == letter) {
            matches.push_back(c);
        }
    }
    if (matches.empty()) {
        return false;
    }
    // A label moves the focus to the control after it that takes the focus.
    auto target = [&](HWND c) -> HWND {
        if (!IsTextStatic(*Rec(c))) {
            return c;
        }
        // Searches from the label on, in template order, passing over controls that are hidden,
        // disabled or take no focus. If none follows, the letter is used up without moving the
        // focus.
        auto it = std::find(controls.begin(), controls.end(), c);
        for (++it; it != controls.end(); ++it) {
            if (TakesInput(*it) && TakesFocus(*it)) {
                return *it;
            }
        }
        return 0;
    };
    if (matches.size() == 1) {
        HWND c = matches[0];
        if (IsPushButton(*Rec(c))) {
            // The click may end or destroy the dialog, so nothing of it is touched afterwards.
            SendMessage(c, BM_CLICK, 0, 0);
        } else if (HWND next = target(c)) {
            SetFocus(next);
        }
        return true;
    }
    // A letter that several share moves the focus to the next of them, pressing nothing.
    auto pos = std::find(controls.begin(), controls.end(), focus);
    // The first match is the fallback, so the round starts over: with the letter on the first and
    // third controls, focus on the first goes to the third, and from there back to the first.
    HWND next = matches[0];
    for (HWND m : matches) {
        if (pos != controls.end() && std::find(controls.begin(), controls.end(), m) > pos) {
            next = m;
            break;
        }
    }
    if (HWND t = target(next)) {
        SetFocus(t);
    }
    return true;
}

}  // namespace

// Tells by class alone; whether the control is visible and enabled is for the caller to test, as
// the search behind a label does.
bool TakesFocus(HWND control) {
    const WindowRecord* r = Rec(control);
    return r != nullptr && (IsPushButton(*r) || EqualNoCase(r->ClassName, "EDIT"));
}

// True means the message was used up and should not be dispatched as well. The keys go by the
// control that has the focus, not by the window named in the message.
bool IsDialogMessage(HWND dialog, const MSG& msg) {
    const WindowRecord* d = Rec(dialog);
    if (d == nullptr || !d->IsDialog) {
        return false;
    }
    HWND focus = GetFocus();
    const WindowRecord* f = Rec(focus);
    bool inEdit = f != nullptr && EqualNoCase(f->ClassName, "EDIT");
    bool multiline = inEdit && (f->Style & ES_MULTILINE) != 0;
    switch (msg.message) {
        case WM_KEYDOWN:
            // In a multi-line edit Enter starts a new line, so it is left to the control.
            if (msg.wParam == VK_RETURN && !multiline) {
                return PressEnter(dialog, focus, f);
            }
            if (msg.wParam == VK_ESCAPE) {
                SendMessage(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                            static_cast<LPARAM>(GetDlgItem(dialog, IDCANCEL)));
                return true;
            }
            return false;
        case WM_SYSCHAR:
            // With Alt the letter is the dialog's even when nothing underlines it.
            PressMnemonic(dialog, focus, LowerLetter(static_cast<char32_t>(msg.wParam)));
            return true;
        // Space and control characters are not tried as mnemonics, which leaves space to the
        // focused button.
        case WM_CHAR:
            // Typed in an edit, a letter is text.
            return !inEdit && msg.wParam > ' ' &&
                   PressMnemonic(dialog, focus, LowerLetter(static_cast<char32_t>(msg.wParam)));
        default:
            return false;
    }
}

// Looks at direct children in Z order, so the first wins where several share an id, as group boxes
// and icons do with -1. The calls below pass the 0 of a missing control on as the handle.
HWND GetDlgItem(HWND dialog, int id) {
    for (HWND c = GetWindow(dialog, GW_CHILD); c != 0; c = GetWindow(c, GW_HWNDNEXT)) {
        if (Desktop::Current().Info(c)->Id == id) {
            return c;
        }
    }
    return 0;
}

LRESULT SendDlgItemMessage(HWND dialog, int id, UINT msg, WPARAM wParam, LPARAM lParam) {
    return SendMessage(GetDlgItem(dialog, id), msg, wParam, lParam);
}

bool SetDlgItemText(HWND dialog, int id, std::string_view text) {
    return SetWindowText(GetDlgItem(dialog, id), text);
}

std::string GetDlgItemText(HWND dialog, int id, int maxCount) {
    return GetWindowText(GetDlgItem(dialog, id), maxCount);
}

// Takes leading spaces, a minus if isSigned, then digits to the very end; "12 " fails. Failure
// gives 0, so translated is what tells it from a real zero.
UINT GetDlgItemInt(HWND dialog, int id, bool* translated, bool isSigned) {
    if (translated != nullptr) {
        *translated = false;
    }
    HWND item = GetDlgItem(dialog, id);
    if (item == 0) {
        return 0;
    }
    std::string text = GetWindowText(item);
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') {
        ++i;
    }
    bool negative = false;
    if (isSigned && i < text.size() && text[i] == '-') {
        negative = true;
        ++i;
    }
    if (i == text.size()) {
        return 0;
    }
    long value = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') {
            return 0;
        }
        value = value * 10 + (text[i] - '0');
        // Checked at each digit, so a long row of digits cannot overflow value.
        if (value > 65535) {
            return 0;
        }
    }
    if (negative) {
        value = -value;
    }
    // The ranges are those of 16 bits: "40000" is read when unsigned and refused when signed.
    if (isSigned ? (value < -32768 || value > 32767) : value > 65535) {
        return 0;
    }
    if (translated != nullptr) {
        *translated = true;
    }
    // A negative number comes back as its unsigned pattern; the caller casts it to int to get -5
    // again.
    return static_cast<UINT>(value);
}

bool SetDlgItemInt(HWND dialog, int id, UINT value, bool isSigned) {
    // Room enough for the longest case, the 11 characters of -2147483648 and the closing zero.
    char text[16];
    if (isSigned) {
        std::snprintf(text, sizeof text, "%d", static_cast<int>(value));
    } else {
        std::snprintf(text, sizeof text, "%u", value);
    }
    return SetDlgItemText(dialog, id, text);
}

const DialogTemplate& InputDialogTemplate() {
    static const DialogTemplate tmpl{
        "InputDialog",
        "",
        WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
        20,
        20,
        200,
        62,
        "System",
        10,
        "",
        {
            StaticText(kInputPromptId, "", 6, 6, 188, 10),
            EditBox(kInputEditId, 6, 20, 188, 12),
            PushButton(IDOK, "OK", 50, 42, 40, 14, BS_DEFPUSHBUTTON | WS_TABSTOP),
            PushButton(IDCANCEL, "Cancel", 110, 42, 40, 14),
        },
    };
    return tmpl;
}

std::optional<std::string> InputBox(HWND owner, std::string_view title, std::string_view prompt,
                                    std::string_view text, std::size_t maxLength) {
    // A copy, because the shared template is built once and must keep its empty caption.
    DialogTemplate tmpl = InputDialogTemplate();
    tmpl.Caption = std::string(title);
    std::optional<std::string> entered;
    std::string promptText(prompt), initial(text);
    // The locals are captured by reference, which holds because DialogBox returns only after the
    // dialog has been destroyed.
    auto proc = [&](HWND dlg, UINT msg, WPARAM wParam, LPARAM) -> bool {
        if (msg == WM_INITDIALOG) {
            SetDlgItemText(dlg, kInputPromptId, promptText);
            SetDlgItemText(dlg, kInputEditId, initial);
            SendDlgItemMessage(dlg, kInputEditId, EM_LIMITTEXT, maxLength, 0);
            SendDlgItemMessage(dlg, kInputEditId, EM_SETSEL, 0, MAKELPARAM(0, 32767));
            SetFocus(GetDlgItem(dlg, kInputEditId));
            return false;
        }
        if (msg == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
            if (LOWORD(wParam) == IDOK) {
                // Read here, while the edit still exists; once DialogBox returns, its text is
                // gone.
                entered = GetDlgItemText(dlg, kInputEditId);
            }
            EndDialog(dlg, LOWORD(wParam));
            return true;
        }
        return false;
    };
    int result = DialogBox(GetProgramInstance(), tmpl, owner, proc);
    // An empty optional means cancelled, while OK on an empty edit gives an empty string.
    return result == IDOK ? entered : std::nullopt;
}

}  // namespace win
