#include "app/startup.h"

#include <unistd.h>

#include <string_view>

#include "app/icons.h"
#include "app/idle.h"
#include "app/main_window.h"
#include "app/transfer_window.h"
#include "app/viewer_settings.h"
#include "app/window_place.h"
#include "devtools/browser_process.h"
#include "win/api.h"
#include "win/viewer_bridge/bridge_program.h"

namespace tagloom {

std::string IniFileNameFromArgs(const std::vector<std::string>& args) {
    // A command line split at blanks has no empty arguments; the shell's "" is not one.
    for (const std::string& arg : args) {
        if (!arg.empty()) {
            // POSIX paths: "/" in place of "\". No length limit, as a cut path names
            // another file.
            return arg + "/TAGLOOMW.INI";
        }
    }
    return "TAGLOOMW.INI";
}

bool StartProgram(Program& program, const std::vector<std::string>& args, int showCommand) {
    program.IniFileName = IniFileNameFromArgs(args);
    // What a browser of a killed tagloomw left behind goes now.
    devtools::RemoveStaleProfiles();
    program.Anchors.Clear();
    program.File = CurrentFile{};
    program.Options.LinkText = kStartUpLinkText;
    program.Options.AnchorLinkText = kStartUpAnchorLinkText;
    program.LastUrl = "";
    LoadViewerSettings(program);
    // The outside programs the viewer commands can start besides those found on PATH. The
    // browser's address window keeps "Reload when the file changes" in our settings file.
    win::ViewerBridgeOptions bridge;
    bridge.SettingsFile = program.IniFileName;
    win::RegisterViewerBridge(bridge);
    program.Instance = win::GetProgramInstance();
    AddProgramIcons(program.Instance);
    CreateTransferWindow(program);
    if (CreateMainWindow(program) == 0) {
        return false;
    }
    RestoreWindowPlace(program);
    win::ShowWindow(program.MainWindow, showCommand);
    win::UpdateWindow(program.MainWindow);
    return true;
}

void ShutdownProgram(Program& program) {
    for (win::HWND* hwnd : {&program.MainWindow, &program.TransferWindow}) {
        if (win::IsWindow(*hwnd)) {
            win::DestroyWindow(*hwnd);
        }
        *hwnd = 0;
    }
    program.ViewerIconWindow = 0;
    program.Anchors.Clear();
}

int RunTagloomW(const std::vector<std::string>& args, int showCommand) {
    Program program;
    if (!StartProgram(program, args, showCommand)) {
        ShutdownProgram(program);
        return 1;
    }
    win::RunMessageLoop([&program] { return OnIdle(program); });
    ShutdownProgram(program);
    return 0;
}

int ReportNoMemory() {
    constexpr std::string_view kText = "tagloomw: Insufficient memory\n";
    (void)!::write(STDERR_FILENO, kText.data(), kText.size());
    return 2;
}

}  // namespace tagloom
