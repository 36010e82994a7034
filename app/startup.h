#pragma once
// Start-up and shutdown of tagloomw, on whichever desktop front end is installed.

#include <string>
#include <vector>

#include "app/program.h"

namespace tagloom {

// The settings file: "TAGLOOMW.INI" (a bare name, which the profile calls look for in the
// Windows directory), or the first (non-empty) argument followed by "/TAGLOOMW.INI". The
// argument is used exactly as given and at full length; further arguments are ignored.
std::string IniFileNameFromArgs(const std::vector<std::string>& args);

// Start-up steps up to the message loop: program state, the outside programs of the
// desktop (the viewer bridge), icons, windows. The main window is shown with showCommand. Returns false if the main window could not be made.
bool StartProgram(Program& program, const std::vector<std::string>& args, int showCommand);
// Destroys what is left of the windows and empties the anchor list. Nothing is saved.
void ShutdownProgram(Program& program);

// The whole run: start-up, the message loop until the main window is gone, shutdown.
// args are the command-line arguments after the program name. Returns the exit code.
int RunTagloomW(const std::vector<std::string>& args, int showCommand);

// An allocation failed and the run unwound: told on standard error, as no box can be
// counted on any more. Returns the exit status, 2.
int ReportNoMemory();

}  // namespace tagloom
