/*
 * Creates the transfer window once, hidden, and carries out its button's work. The window is shown
 * elsewhere and hidden again here, after a transfer or on a close request, so its handle in
 * Program stays usable for the next round. A click travels from the window procedure to
 * TransferBack, which moves the text from Notepad over the clipboard into the anchor list by
 * sending the main window its own button commands.
 */
#include "app/transfer_window.h"

#include "win/accessories.h"
#include "win/api.h"

namespace tagloom {

namespace {
constexpr const char* kTransferClass = "TagloomTransfer";
constexpr const char* kTransferCaption = "Transfer to TagloomW";
}  // namespace

void CreateTransferWindow(Program& program) {
    if (!win::GetClassInfo(program.Instance, kTransferClass, nullptr)) {
        win::RegisterClass({win::DefWindowProc, program.Instance, 0, kTransferClass});
    }
    // The size 180 by 50 is provisional; the window is fitted to its button below.
    win::HWND hwnd = win::CreateWindowEx(win::WS_EX_TOPMOST, kTransferClass, "",
                                         win::WS_POPUP | win::WS_CAPTION, win::CW_USEDEFAULT,
                                         win::CW_USEDEFAULT, 180, 50, 0, 0, program.Instance);
    // The procedure holds a reference to program, so program must outlive the window.
    win::SetWindowProc(hwnd,
                       [&program](win::HWND h, win::UINT msg, win::WPARAM wParam,
                                  win::LPARAM lParam) -> win::LRESULT {
                           if (msg == win::WM_COMMAND && win::LOWORD(wParam) == kTransferButtonId) {
                               TransferBack(program);
                               return 0;
                           }
                           if (msg == win::WM_CLOSE) {
                               // Closed by the window manager: it is only hidden, as it
                               // would be after a transfer.
                               win::ShowWindow(h, win::SW_HIDE);
                               // Returning without DefWindowProc matters, as its answer to
                               // WM_CLOSE is to destroy the window.
                               return 0;
                           }
                           return win::DefWindowProc(h, msg, wParam, lParam);
                       });
    win::HDC dc = win::GetDC(hwnd);
    win::SIZE text = win::GetTextExtent(dc, kTransferCaption);
    win::ReleaseDC(hwnd, dc);
    win::CreateWindowEx(0, "BUTTON", kTransferCaption,
                        win::WS_CHILD | win::WS_VISIBLE | win::BS_DEFPUSHBUTTON, 0, 0, text.cx + 8,
                        text.cy + 8, hwnd, kTransferButtonId, program.Instance);
    win::RECT r;
    win::GetWindowRect(hwnd, &r);
    // A text of 130 by 16 gives a button of 138 by 24 and a window 139 wide and 24 plus the
    // caption bar high.
    win::MoveWindow(hwnd, r.left, r.top, text.cx + 9,
                    text.cy + 8 + win::GetSystemMetrics(win::SM_CYCAPTION), false);
    program.TransferWindow = hwnd;
}

void TransferBack(Program& program) {
    win::HWND notepad = program.NotepadWindow;
    if (!win::IsWindow(notepad)) {
        // Notepad went before the idle pass hid us: emptying the list now would lose it
        // to whatever the clipboard holds.
        win::ShowWindow(program.TransferWindow, win::SW_HIDE);
        return;
    }
    // Each sent and handled before the next: select all, copy, "&Delete", "&Paste >".
    win::SendMessage(notepad, win::WM_COMMAND, win::kNotepadSelectAll, 0);
    // The first child is taken to be Notepad's edit control.
    win::SendMessage(win::GetWindow(notepad, win::GW_CHILD), win::WM_COPY, 0, 0);
    // Paste appends, so the old list must go first: nine anchors edited down from ten would
    // otherwise make nineteen.
    win::SendMessage(program.MainWindow, win::WM_COMMAND, kDeleteButtonId, 0);
    win::SendMessage(program.MainWindow, win::WM_COMMAND, kPasteButtonId, 0);
    win::ShowWindow(program.TransferWindow, win::SW_HIDE);
    win::SetFocus(program.MainWindow);
}

}  // namespace tagloom
