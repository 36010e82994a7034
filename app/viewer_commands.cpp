/*
 * Drives an outside web browser through its windows: finds or starts it, sends it menu commands,
 * and fills in or reads out its dialogs with the clipboard as carrier. Work that needs a dialog is
 * split in two. SwitchToViewer and ViewSourceInViewer post the command and call StartWait; later
 * calls of AdvanceWait look for the dialog and finish the job or give up at the deadline. Program
 * holds the one pending wait, the browser's window handle and the last path sent, and the handle
 * is checked with IsWindow before use because the browser can close at any moment.
 */
#include "app/viewer_commands.h"

#include "app/clipboard_source.h"
#include "app/command_handlers.h"
#include "app/messages.h"
#include "app/notepad_commands.h"
#include "win/api.h"
#include "win/clipboard.h"
#include "win/dialog.h"
#include "win/exec.h"
#include "win/text.h"

namespace tagloom {

namespace {

// EM_SETSEL's long parameter that selects the whole text.
const win::LPARAM kSelectAll = win::MAKELPARAM(0, 32767);

bool IsViewer(win::HWND hwnd, std::string_view name) {
    std::string module = win::GetModuleFileName(win::GetWindowWord(hwnd, win::GWW_HINSTANCE));
    // A window of no known module is nobody's, even for a pathname whose name part is
    // empty (".browser").
    return !module.empty() && win::EqualNoCase(NamePart(module), name) &&
           win::GetWindow(hwnd, win::GW_CHILD) != 0;
}

// The state is cleared before the box opens, so a call of AdvanceWait while the box is up finds no
// wait and cannot report the same timeout twice.
void TimeOutIfDue(Program& program, std::string_view awaited, std::string_view caption) {
    if (DeadlineReached(win::GetTickCount(), program.Wait.Deadline)) {
        program.Wait.State = WaitState::WaitNone;
        ShowError(program, caption, awaited);
    }
}

// The browser's dialog a wait is for and its edit box. Not there yet: both 0, and the
// wait goes on until its deadline. There: the wait ends, and a missing edit box (0) has
// been reported.
struct AwaitedDialog {
    win::HWND Dialog = 0;
    win::HWND Edit = 0;
};
AwaitedDialog FindAwaitedDialog(Program& program, const std::string& caption,
                                std::uint16_t editId) {
    AwaitedDialog found;
    found.Dialog = win::FindWindow(nullptr, caption.c_str());
    if (found.Dialog == 0) {
        TimeOutIfDue(program, caption, "***Timed out waiting for dialog***");
        return found;
    }
    // The wait ends even if the edit box turns out to be missing, so that error is told once and
    // not on each further pass.
    program.Wait.State = WaitState::WaitNone;
    found.Edit = win::GetDlgItem(found.Dialog, editId);
    if (!win::IsWindow(found.Edit)) {
        found.Edit = 0;
        ShowError(program, "***Cannot find edit window***");
    }
    return found;
}

void AdvanceViewSource(Program& program) {
    const ViewerSettings& v = program.Viewer;
    AwaitedDialog found = FindAwaitedDialog(program, v.ViewerCaption_ViewSourceDialog,
                                            v.ViewerId_ViewSourceDialogEdit);
    if (found.Edit == 0) {
        return;
    }
    win::SetFocus(found.Edit);
    win::SendMessage(found.Edit, win::EM_SETSEL, 0, kSelectAll);
    // Sent, not posted: the copy must be done before the Cancel below closes the dialog and its
    // text is gone.
    win::SendMessage(found.Edit, win::WM_COPY, 0, 0);
    // Its Cancel closes it: that is what the setting is for, and the source stays on the
    // clipboard.
    win::SendMessage(found.Dialog, win::WM_COMMAND, v.ViewerId_ViewSourceDialogCancel, 0);
    win::SetFocus(program.MainWindow);
}

void AdvanceOpenLocation(Program& program) {
    const ViewerSettings& v = program.Viewer;
    AwaitedDialog found = FindAwaitedDialog(program, v.ViewerCaption_OpenLocationDialog,
                                            v.ViewerId_OpenLocationDialogEdit);
    if (found.Edit == 0) {
        return;
    }
    // Posted, so the browser takes them in order after we return, and keeps the focus.
    win::SetFocus(found.Edit);
    win::PostMessage(found.Edit, win::EM_SETSEL, 0, kSelectAll);
    // Pastes the path that SwitchToViewer put on the clipboard, so the clipboard must keep it
    // until the browser has handled this message.
    win::PostMessage(found.Edit, win::WM_PASTE, 0, 0);
    win::PostMessage(found.Dialog, win::WM_COMMAND, v.ViewerId_OpenLocationDialogOK, 0);
}

}  // namespace

// The directory goes first, so dots in it do no harm; then the name is cut at its first dot.
// "v:\winsock\netscape\netscape.exe" gives "netscape", "my.browser.exe" gives "my", and a name
// without a dot stays whole.
std::string NamePart(std::string_view path) {
    std::size_t sep = path.find_last_of("/\\");
    if (sep != std::string_view::npos) {
        path.remove_prefix(sep + 1);
    }
    return std::string(path.substr(0, path.find('.')));
}

win::HWND FindViewerWindow(const Program& program, std::string_view name) {
    win::HWND desktop = win::GetDesktopWindow();
    if (!win::IsWindow(desktop)) {
        ShowError(program, "***Cannot find desktop window***");
        return 0;
    }
    // Runs from the top of the window order downwards, so of several matching windows the
    // uppermost is taken.
    for (win::HWND w = win::GetTopWindow(desktop); w != 0;
         w = win::GetNextWindow(w, win::GW_HWNDNEXT)) {
        if (IsViewer(w, name)) {
            return w;
        }
    }
    return 0;
}

// Leaves its result in program.ViewerWindow. After a failed start the old handle stays there, so
// callers must test it with IsWindow and not against 0.
void FindOrLaunchViewer(Program& program) {
    const std::string& path = program.Viewer.ViewerPathname;
    if (path.empty()) {
        program.ViewerWindow = 0;
        return;
    }
    std::string name = NamePart(path);
    if (win::HWND found = FindViewerWindow(program, name)) {
        program.ViewerWindow = found;
        return;
    }
    win::UINT started = win::WinExec(path, win::SW_SHOWNOACTIVATE);
    // A new browser has not shown our file yet; with the old path kept, SwitchToViewer would send
    // Reload instead of opening it.
    program.LastUrl = "";
    if (started <= 32) {
        ShowError(program, "Viewer not found:", path);
        return;
    }
    // While this box is open the browser has time to make its window.
    ShowNotice(program, "Viewer loaded:", path);
    // Ends when a window turns up or the user declines another try; there is no limit of its own.
    for (;;) {
        if (win::HWND found = FindViewerWindow(program, name)) {
            program.ViewerWindow = found;
            return;
        }
        if (!AskYesNo(program, "Could not find viewer parent window. Try again?", path)) {
            program.ViewerWindow = 0;
            return;
        }
    }
}

void SwitchToViewer(Program& program) {
    if (!win::IsWindow(program.ViewerWindow)) {
        win::HCURSOR previous = win::SetCursor(win::LoadCursor(0, win::Cursor::Wait));
        FindOrLaunchViewer(program);
        win::SetCursor(previous);
        if (!win::IsWindow(program.ViewerWindow)) {
            return;
        }
    }
    win::SetFocus(program.ViewerWindow);
    const ViewerSettings& v = program.Viewer;
    // The browser was last sent this very path, so a reload is enough, and neither the clipboard
    // nor a wait is needed.
    if (program.File.Path == program.LastUrl) {
        win::PostMessage(program.ViewerWindow, win::WM_COMMAND, v.ViewerId_Reload, 0);
        return;
    }
    if (!PutTextOnClipboard(program, program.File.Path)) {
        return;
    }
    // Posted, because a browser that runs the dialog modally would not return from a sent message
    // until the dialog closed, and closing it is left to AdvanceOpenLocation.
    win::PostMessage(program.ViewerWindow, win::WM_COMMAND, v.ViewerId_OpenLocation, 0);
    program.LastUrl = program.File.Path;
    StartWait(program, WaitState::WaitOpenLocation);
}

// Unlike SwitchToViewer, this starts no browser: without a viewer window it does nothing.
void ViewSourceInViewer(Program& program) {
    if (!win::IsWindow(program.ViewerWindow)) {
        return;
    }
    win::SetFocus(program.ViewerWindow);
    win::PostMessage(program.ViewerWindow, win::WM_COMMAND, program.Viewer.ViewerId_ViewSource, 0);
    StartWait(program, WaitState::WaitViewSource);
}

// Returns 0 with at most limit characters in address, or -1 with address empty. The address takes
// the way over the clipboard, so what the clipboard held is replaced.
std::int16_t GetViewerLocation(Program& program, std::string& address, std::size_t limit) {
    address.clear();
    if (!win::IsWindow(program.ViewerWindow)) {
        FindOrLaunchViewer(program);
        if (!win::IsWindow(program.ViewerWindow)) {
            return -1;
        }
    }
    win::HWND child = win::GetWindow(program.ViewerWindow, win::GW_CHILD);
    while (child != 0 && win::GetWindowWord(child, win::GWW_ID) != program.Viewer.ViewerId_Dialog) {
        child = win::GetWindow(child, win::GW_HWNDNEXT);
    }
    if (child == 0) {
        ShowPlain(program, "***Dialog window not found***");
        return -1;
    }
    win::HWND edit = win::GetDlgItem(child, kLocationEditId);
    if (!win::IsWindow(edit)) {
        ShowPlain(program, "***Edit box not found***");
        return -1;
    }
    win::HWND focus = win::GetFocus();
    win::SetFocus(edit);
    win::SendMessage(edit, win::EM_SETSEL, 0, kSelectAll);
    // The copy must be complete before the session below opens the clipboard, since the edit box
    // needs the clipboard for itself.
    win::SendMessage(edit, win::WM_COPY, 0, 0);
    std::int16_t result = -1;
    {
        win::ClipboardSession clipboard(program.MainWindow);
        if (!clipboard.IsOpen()) {
            ShowError(program, "***Could not open clipboard***");
        } else if (std::optional<std::string> text = clipboard.Text()) {
            address = text->substr(0, limit);
            result = 0;
        } else {
            ShowError(program, "***No text on clipboard***");
        }
    }
    win::SetFocus(focus);
    return result;
}

// There is room for one wait only: a new one replaces a wait still pending, and its deadline too.
void StartWait(Program& program, WaitState state) {
    program.Wait.State = state;
    program.Wait.Deadline = static_cast<std::int32_t>(
        win::GetTickCount() + static_cast<std::uint32_t>(program.Viewer.ViewerTimeout));
}

// With a timeout of 5000 set at tick 2147483392, the deadline is stored as -2147478904. At the
// start the difference is -5000, not yet due; 5000 ticks later it is 0, due. This holds while the
// two lie less than 2^31 ticks apart, about 24 days.
bool DeadlineReached(std::uint32_t now, std::int32_t deadline) {
    // The difference, not the two numbers, so a wait that spans the point where the
    // signed tick count turns negative still lasts its time.
    return static_cast<std::int32_t>(now - static_cast<std::uint32_t>(deadline)) >= 0;
}

// Does one try per call and returns, so it has to be called repeatedly while a wait is pending.
void AdvanceWait(Program& program) {
    switch (program.Wait.State) {
        case WaitState::WaitNone:
            return;
        case WaitState::WaitViewSource:
            AdvanceViewSource(program);
            return;
        case WaitState::WaitOpenLocation:
            AdvanceOpenLocation(program);
            return;
        case WaitState::WaitNotepad:
            // The try comes before the deadline test, so a Notepad window that appears late but
            // before the next pass is still used.
            if (PasteAnchorsIntoNotepad(program)) {
                program.Wait.State = WaitState::WaitNone;
            } else {
                TimeOutIfDue(program, "NOTEPAD.EXE",
                             "***Timed out waiting for window for application***");
            }
            return;
    }
}

}  // namespace tagloom
