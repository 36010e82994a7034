/*
 * Plays a web browser on the headless desktop, so that tests can watch how the program drives one.
 * The constructor registers a module, a window class and a startable program; starting it or
 * calling MakeWindow builds the window with its nested address box. Commands sent to that window
 * count a reload or open a modeless dialog, whose own procedure records the outcome in the public
 * fields. Tests set the switches and texts first, act, let messages run, then read the fields.
 */
#include "tests/app/test_browser.h"

#include "win/api.h"
#include "win/desktop.h"
#include "win/dialog.h"
#include "win/exec.h"

namespace tagloom::test {

namespace {

constexpr const char* kFrameClass = "TestViewFrame";
constexpr int kMainChildId = 146;
constexpr int kAddressBoxId = 25000;

// A top-level dialog owned by the browser's window, made from a two-control template.
win::HWND MakeDialog(win::HINSTANCE module, win::HWND owner, const char* caption, int editId,
                     win::DLGPROC proc) {
    win::DialogTemplate tmpl{
        caption,
        caption,
        win::WS_POPUP | win::WS_CAPTION | win::WS_VISIBLE,
        10,
        10,
        200,
        60,
        "System",
        10,
        "",
        {win::EditBox(editId, 4, 4, 190, 12), win::PushButton(win::IDOK, "OK", 4, 40, 40, 14)}};
    return win::CreateDialog(module, tmpl, owner, std::move(proc));
}

}  // namespace

TestBrowser::TestBrowser() {
    module_ = win::Desktop::Current().AddModule(kPathname);
    icon_ = win::AddIconResource(module_, "TESTVIEW", "<svg/>");
    // The window procedure keeps a pointer to this object, as do the start callback and the dialog
    // procedures, so the object has to stay at its address and outlive its windows.
    win::RegisterClass({[this](win::HWND h, win::UINT msg, win::WPARAM w, win::LPARAM l) {
                            if (msg == win::WM_COMMAND) {
                                // The command id is in the low word of w; the high word can hold a
                                // notification code and is ignored.
                                switch (win::LOWORD(w)) {
                                    case 32769:
                                        OpenLocationDialog();
                                        return win::LRESULT{0};
                                    case 32782:
                                        ++Reloads;
                                        return win::LRESULT{0};
                                    case 32789:
                                        OpenViewSourceDialog();
                                        return win::LRESULT{0};
                                }
                            }
                            // Default handling matters for WM_CLOSE too: it destroys the window,
                            // which is how tests shut the browser.
                            return win::DefWindowProc(h, msg, w, l);
                        },
                        module_, icon_, kFrameClass});
    win::RegisterDesktopProgram(kPathname, [this](const std::string&, int show) {
        if (StartFails) {
            return false;
        }
        ++Starts;
        if (ShowsOnStart) {
            win::ShowWindow(MakeWindow(), show);
        }
        return true;
    });
}

win::HWND TestBrowser::MakeWindow() {
    // The handle is tested with IsWindow, not against 0, because a closed window leaves its old
    // value in window_; a new window is then made.
    if (win::IsWindow(window_)) {
        return window_;
    }
    window_ = win::CreateWindowEx(0, kFrameClass, "Test View", win::WS_OVERLAPPEDWINDOW,
                                  win::CW_USEDEFAULT, win::CW_USEDEFAULT, 400, 300, 0, 0, module_);
    win::HWND child = win::CreateWindowEx(0, "STATIC", "", win::WS_CHILD | win::WS_VISIBLE, 0, 0,
                                          400, 20, window_, kMainChildId, module_);
    win::HWND box = win::CreateWindowEx(0, "EDIT", Address.c_str(),
                                        win::WS_CHILD | win::WS_VISIBLE | win::ES_AUTOHSCROLL, 0, 0,
                                        400, 20, child, kAddressBoxId, module_);
    win::SendMessage(box, win::EM_LIMITTEXT, 4096, 0);
    return window_;
}

win::HWND TestBrowser::AddressBox() const {
    // GetDlgItem looks at direct children only, and the box is a grandchild of the window, hence
    // two steps.
    return win::GetDlgItem(win::GetDlgItem(window_, kMainChildId), kAddressBoxId);
}

void TestBrowser::OpenLocationDialog() {
    if (!OpensDialogs) {
        return;
    }
    MakeDialog(module_, window_, "Open Location", kOpenLocationEditId,
               [this](win::HWND dlg, win::UINT msg, win::WPARAM w, win::LPARAM) {
                   if (msg != win::WM_COMMAND) {
                       return false;
                   }
                   // Any command closes the dialog, but only OK loads. The text has to be read
                   // before DestroyWindow takes the edit box away.
                   if (win::LOWORD(w) == win::IDOK) {
                       Address = win::GetDlgItemText(dlg, kOpenLocationEditId);
                       Loaded.push_back(Address);
                       win::SetWindowText(AddressBox(), Address);
                   }
                   win::DestroyWindow(dlg);
                   return true;
               });
}

void TestBrowser::OpenViewSourceDialog() {
    if (!OpensDialogs) {
        return;
    }
    win::HWND dlg = MakeDialog(module_, window_, "View Source", kViewSourceEditId,
                               [this](win::HWND dlg, win::UINT msg, win::WPARAM w, win::LPARAM) {
                                   if (msg != win::WM_COMMAND) {
                                       return false;
                                   }
                                   // The id is kept because any command closes this dialog; the
                                   // list tells a test which one the program sent.
                                   ViewSourceClosedWith.push_back(win::LOWORD(w));
                                   win::DestroyWindow(dlg);
                                   return true;
                               });
    win::SetDlgItemText(dlg, kViewSourceEditId, Source);
}

}  // namespace tagloom::test
