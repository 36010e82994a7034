#pragma once
// The main window and the About dialog: their templates and their set-up.

#include <string>

#include "app/program.h"
#include "win/dialog.h"

namespace tagloom {

inline constexpr const char* kMainWindowClass = "TagloomWindow";

// The version as the caption shows it: the three numbers of project(VERSION) in decimal,
// joined by dots.
std::string VersionText();

const win::DialogTemplate& MainWindowTemplate();   // "TAGLOOMWINDOW"
const win::DialogTemplate& AboutDialogTemplate();  // "AboutDialog"

// Registers the main window class unless it is registered, makes the main window from
// its template (running its set-up) and returns it; hidden until start-up shows it.
win::HWND CreateMainWindow(Program& program);

}  // namespace tagloom
