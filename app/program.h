#pragma once
// The state of the running program: one object, owned by start-up and handed by
// reference to every command. Nothing of it lives in a global.

#include <cstdint>
#include <string>

#include "anchors/anchor_list.h"
#include "app/control_ids.h"
#include "input/current_file.h"
#include "ops/texts.h"
#include "win/types.h"

namespace tagloom {

// Converter settings, kept in memory from one command to the next (never saved).
struct ConversionOptions {
    std::string LinkText{kStartUpLinkText};              // at most kMaxLinkText characters
    std::string AnchorLinkText{kStartUpAnchorLinkText};  // at most kMaxLinkText characters
    std::int16_t HeadLevels = 0;
    char UrlTag = ' ';
};

// The browser settings, read from the settings file at start-up and changed by Setup.
struct ViewerSettings {
    std::string ViewerPathname = "v:\\winsock\\netscape\\netscape.exe";
    std::uint16_t ViewerId_Dialog = 146;
    std::uint16_t ViewerId_OpenLocation = 32769;
    std::string ViewerCaption_OpenLocationDialog = "Open Location";
    std::uint16_t ViewerId_OpenLocationDialogEdit = 112;
    std::uint16_t ViewerId_OpenLocationDialogOK = 1;
    std::uint16_t ViewerId_Reload = 32782;
    std::uint16_t ViewerId_ViewSource = 32789;
    std::string ViewerCaption_ViewSourceDialog = "View Source";
    std::uint16_t ViewerId_ViewSourceDialogEdit = 128;
    std::uint16_t ViewerId_ViewSourceDialogCancel = 2;
    std::int32_t ViewerTimeout = 5000;
};

// The one idle-time wait for a window of an outside program.
enum class WaitState { WaitNone = 0, WaitViewSource = 1, WaitOpenLocation = 2, WaitNotepad = 3 };
struct PendingWait {
    WaitState State = WaitState::WaitNone;
    std::int32_t Deadline = 0;  // GetTickCount scale, wrap-around
};

struct Program {
    std::string IniFileName = "TAGLOOMW.INI";
    AnchorList Anchors;
    CurrentFile File;
    ConversionOptions Options;
    ViewerSettings Viewer;
    PendingWait Wait;
    std::string LastUrl;

    win::HINSTANCE Instance = 0;
    win::HWND MainWindow = 0;
    win::HWND ViewerIconWindow = 0;  // child of MainWindow over kViewerIconFrameId
    struct {
        win::HICON Icon = 0;    // what the viewer icon window shows, 0 for nothing
        win::HWND Watched = 0;  // the window whose class icon it shows
    } ViewerIcon;
    win::HWND TransferWindow = 0;
    win::HWND ViewerWindow = 0;   // the browser's top-level window, 0 when none
    win::HWND NotepadWindow = 0;  // the Notepad used by the anchor-list view
    win::RECT StartPlace;         // where the main window started: kept only once moved
};

// Sets the Count label to the number of anchors. Every command that changes the list
// ends with it.
void UpdateCountLabel(const Program& program);

}  // namespace tagloom
