/*
 * Drives Notepad and Write as separate programs, through window handles, messages and command
 * lines. Viewing the anchors empties a known Notepad or starts one, then begins a wait;
 * PasteAnchorsIntoNotepad does the actual transfer by way of the clipboard.
 */
#include "app/notepad_commands.h"

#include <string>

#include "anchors/exchange.h"
#include "app/command_handlers.h"
#include "app/exchange_commands.h"
#include "app/messages.h"
#include "app/viewer_commands.h"
#include "win/accessories.h"
#include "win/api.h"
#include "win/clipboard.h"
#include "win/exec.h"
#include "win/text.h"

namespace tagloom {

namespace {

constexpr const char* kNotepad = "NOTEPAD.EXE";
constexpr const char* kHelpCaption = "Write - TAGLOOMW.WRI";

}  // namespace

bool FindNotepad(Program& program) {
    win::HWND top = win::GetTopWindow(win::GetDesktopWindow());
    if (!win::IsWindow(top)) {
        ShowPlain(program, "***No windows on desktop***");
    }
    // Takes the first window, from the top down, whose title begins with "Notepad", matching case.
    for (win::HWND w = top; w != 0; w = win::GetNextWindow(w, win::GW_HWNDNEXT)) {
        if (win::GetWindowText(w, 80).starts_with("Notepad")) {
            program.NotepadWindow = w;
            return true;
        }
    }
    return false;
}

bool PasteAnchorsIntoNotepad(Program& program) {
    // The stored handle may belong to a Notepad closed since, so it is tested and searched for
    // again if needed.
    if (!win::IsWindow(program.NotepadWindow) && !FindNotepad(program)) {
        return false;
    }
    PutAnchorsOnClipboard(program);
    win::ShowWindow(program.TransferWindow, win::SW_SHOW);
    win::SetFocus(program.NotepadWindow);
    // Posted, so this call returns without waiting for Notepad to paste.
    win::PostMessage(win::GetWindow(program.NotepadWindow, win::GW_CHILD), win::WM_PASTE, 0, 0);
    return true;
}

void ViewAnchorsInNotepad(Program& program) {
    if (win::IsWindow(program.NotepadWindow)) {
        // Its text goes; the clipboard gets the anchor list in its place when it is pasted.
        win::SendMessage(program.NotepadWindow, win::WM_COMMAND, win::kNotepadSelectAll, 0);
        win::SendMessage(win::GetWindow(program.NotepadWindow, win::GW_CHILD), win::WM_CUT, 0, 0);
    } else if (win::WinExec(kNotepad, win::SW_SHOW) < 32) {
        ShowError(program, "***Could not launch application***", kNotepad);
        return;
    }
    // Nothing is pasted here; OnIdle advances the wait once the message queue is empty.
    StartWait(program, WaitState::WaitNotepad);
}

void ViewFileInNotepad(Program& program) {
    // At full length: a cut path would open another file.
    std::string command =
        std::string(kNotepad) + " " + program.File.Dir + program.File.Name + program.File.Ext;
    if (win::WinExec(command, win::SW_SHOW) <= 32) {
        ShowError(program, "Could not execute command", command, Owner::Main);
    }
}

void ShowHelp(Program& program) {
    for (win::HWND w = win::GetTopWindow(win::GetDesktopWindow()); w != 0;
         w = win::GetNextWindow(w, win::GW_HWNDNEXT)) {
        // Help that is already open gets the focus instead of a second copy.
        if (win::EqualNoCase(win::GetWindowText(w), kHelpCaption)) {
            win::SetFocus(w);
            return;
        }
    }
    std::string self =
        win::GetModuleFileName(win::GetWindowWord(program.MainWindow, win::GWW_HINSTANCE));
    // Keeps the final slash: "/opt/t/tagloomw" gives "/opt/t/". Without a slash, rfind's npos plus
    // 1 wraps to 0 and the directory is empty.
    std::string dir = self.substr(0, self.rfind('/') + 1);
    win::WinExec("WRITE.EXE " + dir + "TAGLOOMW.WRI", win::SW_SHOW);
}

}  // namespace tagloom
