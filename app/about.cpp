/*
 * Runs the About box as a modal dialog whose captureless procedure fills in the version and closes
 * on OK or Cancel.
 */
#include "app/command_handlers.h"
#include "app/main_window.h"
#include "tagloom_version.h"
#include "win/api.h"

namespace tagloom {

void ShowAbout(Program& program) {
    win::DialogBox(program.Instance, AboutDialogTemplate(), program.MainWindow,
                   [](win::HWND dlg, win::UINT msg, win::WPARAM wParam, win::LPARAM) -> bool {
                       if (msg == win::WM_INITDIALOG) {
                           win::SetDlgItemInt(dlg, kAboutYearId, kVersionMajor, false);
                           // True lets the system give the first control the focus.
                           return true;
                       }
                       // Escape arrives as IDCANCEL too, so it also ends the dialog here.
                       if (msg == win::WM_COMMAND && (win::LOWORD(wParam) == win::IDOK ||
                                                      win::LOWORD(wParam) == win::IDCANCEL)) {
                           win::EndDialog(dlg, win::LOWORD(wParam));
                           return true;
                       }
                       return false;
                   });
}

}  // namespace tagloom
