#include "app/viewer_commands.h"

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
    return win::EqualNoCase(NamePart(module), name) && win::GetWindow(hwnd, win::GW_CHILD) != 0;
}

// The dialog the wait is for, once it is there: its edit box, or 0 after telling the user
// it is missing. The wait ends either way.
win::HWND DialogEdit(Program& program, win::HWND dialog, std::uint16_t editId) {
    program.Wait.State = WaitState::WaitNone;
    win::HWND edit = win::GetDlgItem(dialog, editId);
    if (!win::IsWindow(edit)) {
        ShowError(program, "***Cannot find edit window***");
        return 0;
    }
    return edit;
}

void TimeOutIfDue(Program& program, std::string_view awaited, std::string_view caption) {
    if (DeadlineReached(win::GetTickCount(), program.Wait.Deadline)) {
        program.Wait.State = WaitState::WaitNone;
        ShowError(program, caption, awaited);
    }
}

void AdvanceViewSource(Program& program) {
    const ViewerSettings& v = program.Viewer;
    win::HWND dialog = win::FindWindow(nullptr, v.ViewerCaption_ViewSourceDialog.c_str());
    if (dialog == 0) {
        TimeOutIfDue(program, v.ViewerCaption_ViewSourceDialog,
                     "***Timed out waiting for dialog***");
        return;
    }
    win::HWND edit = DialogEdit(program, dialog, v.ViewerId_ViewSourceDialogEdit);
    if (edit == 0) {
        return;
    }
    win::SetFocus(edit);
    win::SendMessage(edit, win::EM_SETSEL, 0, kSelectAll);
    win::SendMessage(edit, win::WM_COPY, 0, 0);
    // Its Cancel closes it: that is what the setting is for, and the source stays on the
    // clipboard.
    win::SendMessage(dialog, win::WM_COMMAND, v.ViewerId_ViewSourceDialogCancel, 0);
    win::SetFocus(program.MainWindow);
}

void AdvanceOpenLocation(Program& program) {
    const ViewerSettings& v = program.Viewer;
    win::HWND dialog = win::FindWindow(nullptr, v.ViewerCaption_OpenLocationDialog.c_str());
    if (dialog == 0) {
        TimeOutIfDue(program, v.ViewerCaption_OpenLocationDialog,
                     "***Timed out waiting for dialog***");
        return;
    }
    win::HWND edit = DialogEdit(program, dialog, v.ViewerId_OpenLocationDialogEdit);
    if (edit == 0) {
        return;
    }
    // Posted, so the browser takes them in order after we return, and keeps the focus.
    win::SetFocus(edit);
    win::PostMessage(edit, win::EM_SETSEL, 0, kSelectAll);
    win::PostMessage(edit, win::WM_PASTE, 0, 0);
    win::PostMessage(dialog, win::WM_COMMAND, v.ViewerId_OpenLocationDialogOK, 0);
}

}  // namespace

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
    for (win::HWND w = win::GetTopWindow(desktop); w != 0;
         w = win::GetNextWindow(w, win::GW_HWNDNEXT)) {
        if (IsViewer(w, name)) {
            return w;
        }
    }
    return 0;
}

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
    program.LastUrl = "";
    if (started <= 32) {
        ShowError(program, "Viewer not found:", path);
        return;
    }
    // While this box is open the browser has time to make its window.
    ShowNotice(program, "Viewer loaded:", path);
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
    if (program.File.Path == program.LastUrl) {
        win::PostMessage(program.ViewerWindow, win::WM_COMMAND, v.ViewerId_Reload, 0);
        return;
    }
    switch (win::PutClipboardText(program.MainWindow, program.File.Path)) {
        case win::PutResult::Done:
            break;
        case win::PutResult::NoMemory:
            ShowError(program, "Insufficient memory", "", Owner::Main);
            return;
        case win::PutResult::NotOpened:
            ShowError(program, "Could not open clipboard");
            return;
    }
    win::PostMessage(program.ViewerWindow, win::WM_COMMAND, v.ViewerId_OpenLocation, 0);
    program.LastUrl = program.File.Path;
    StartWait(program, WaitState::WaitOpenLocation);
}

void ViewSourceInViewer(Program& program) {
    if (!win::IsWindow(program.ViewerWindow)) {
        return;
    }
    win::SetFocus(program.ViewerWindow);
    win::PostMessage(program.ViewerWindow, win::WM_COMMAND, program.Viewer.ViewerId_ViewSource, 0);
    StartWait(program, WaitState::WaitViewSource);
}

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

void StartWait(Program& program, WaitState state) {
    program.Wait.State = state;
    program.Wait.Deadline = static_cast<std::int32_t>(
        win::GetTickCount() + static_cast<std::uint32_t>(program.Viewer.ViewerTimeout));
}

bool DeadlineReached(std::uint32_t now, std::int32_t deadline) {
    // The difference, not the two numbers, so a wait that spans the point where the
    // signed tick count turns negative still lasts its time.
    return static_cast<std::int32_t>(now - static_cast<std::uint32_t>(deadline)) >= 0;
}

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
