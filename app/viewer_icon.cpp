/*
 * Lays a child window over a frame control of the main window and keeps it showing another
 * window's icon. CreateViewerIconWindow has to run first, since it stores the handle that
 * RefreshViewerIcon invalidates. The two meet in program.ViewerIcon.Icon: a refresh changes it,
 * and the window's procedure draws it at the next WM_PAINT.
 */
#include "app/viewer_icon.h"

#include "win/api.h"
#include "win/dialog.h"

namespace tagloom {

namespace {
constexpr const char* kViewerIconClass = "TagloomViewerIcon";
}

void CreateViewerIconWindow(Program& program) {
    win::HWND main = program.MainWindow;
    if (!win::GetClassInfo(program.Instance, kViewerIconClass, nullptr)) {
        win::RegisterClass({win::DefWindowProc, program.Instance, 0, kViewerIconClass});
    }
    win::RECT r, c;
    win::GetWindowRect(main, &r);
    win::GetWindowRect(win::GetDlgItem(main, kViewerIconFrameId), &c);
    // Both rectangles are in screen coordinates, while a child is placed from its parent's client
    // area, hence the caption height taken off below. A frame at 150 in a main window at 100 gives
    // x = 49.
    int x = c.left - r.left - 1;
    int y = c.top - r.top - win::GetSystemMetrics(win::SM_CYCAPTION);
    int width = c.right - c.left + 1;
    int height = c.bottom - c.top + 1;
    win::HWND icon = win::CreateWindowEx(0, kViewerIconClass, "", win::WS_CHILD, x, y, width,
                                         height, main, 0, program.Instance);
    // The procedure holds program by reference, so program must outlive the window.
    win::SetWindowProc(icon,
                       [&program](win::HWND hwnd, win::UINT msg, win::WPARAM wParam,
                                  win::LPARAM lParam) -> win::LRESULT {
                           if (msg == win::WM_PAINT) {
                               win::PAINTSTRUCT ps;
                               // Needed even without an icon: BeginPaint validates the area, or
                               // WM_PAINT would keep coming.
                               win::HDC dc = win::BeginPaint(hwnd, &ps);
                               if (program.ViewerIcon.Icon != 0) {
                                   win::DrawIcon(dc, 0, 0, program.ViewerIcon.Icon);
                               }
                               win::EndPaint(hwnd, &ps);
                               return 0;
                           }
                           return win::DefWindowProc(hwnd, msg, wParam, lParam);
                       });
    win::ShowWindow(icon, win::SW_SHOW);
    win::UpdateWindow(icon);
    program.ViewerIconWindow = icon;
}

void RefreshViewerIcon(Program& program) {
    win::HWND watched = program.ViewerIcon.Watched;
    win::HICON icon = win::IsWindow(watched)
                          ? static_cast<win::HICON>(win::GetClassWord(watched, win::GCW_HICON))
                          : 0;
    if (icon != program.ViewerIcon.Icon) {
        program.ViewerIcon.Icon = icon;
        win::InvalidateRect(program.ViewerIconWindow, nullptr, true);
    }
}

}  // namespace tagloom
