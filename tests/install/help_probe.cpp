// tagloomw on the headless desktop with a user who presses "&Help" once. Prints the
// caption of the Write window that opened, a line end, and the page it shows. The install
// test runs it from inside an installed tree, where the help document lies beside it.
#include <cstdio>
#include <string>

#include "app/control_ids.h"
#include "app/main_window.h"
#include "app/startup.h"
#include "win/accessories.h"
#include "win/api.h"
#include "win/dialog.h"
#include "win/headless/headless.h"

int main() {
    win::headless::HeadlessDesktop desktop;
    std::string shown = "no Write window\n";
    desktop.User().Then([&] {
        win::HWND main = win::FindWindow(tagloom::kMainWindowClass, nullptr);
        win::SendMessage(win::GetDlgItem(main, tagloom::kHelpButtonId), win::BM_CLICK, 0, 0);
        for (win::HWND w = win::GetTopWindow(win::GetDesktopWindow()); w != 0;
             w = win::GetNextWindow(w, win::GW_HWNDNEXT)) {
            if (win::GetClassName(w) == win::kWriteClass) {
                shown = win::GetWindowText(w) + "\n" +
                        win::GetWindowText(win::GetWindow(w, win::GW_CHILD));
                break;
            }
        }
    });
    int code = tagloom::RunTagloomW({}, win::SW_SHOWNORMAL);
    std::fwrite(shown.data(), 1, shown.size(), stdout);
    return code;
}
