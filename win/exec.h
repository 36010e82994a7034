#pragma once
// Starting programs: the programs of the desktop (accessories such as NOTEPAD.EXE, and
// whatever a test registers) run in this process and open their windows on the desktop;
// any other program is started as a process of its own.

#include <functional>
#include <string>
#include <string_view>

#include "win/types.h"

namespace win {

// A program of the desktop. It gets the whole argument tail of the command line and the
// show command; it returns false when it could not start.
using DesktopProgram = std::function<bool(const std::string& tail, int show)>;

// Registers a program under its file name ("NOTEPAD.EXE"). WinExec finds it by the last
// component of the command's program word, letter case aside and ".EXE" optional, so
// "notepad", "NOTEPAD.EXE" and "c:\windows\notepad.exe" all start it.
void RegisterDesktopProgram(std::string_view name, DesktopProgram program);

// A family of programs of the desktop, such as the browsers the viewer bridge drives. It
// gets the program word as the command line gave it, so it starts that very file.
using DesktopProgramFamily =
    std::function<bool(const std::string& program, const std::string& tail, int show)>;

// Registers a family under a pattern on the name WinExec compares (the last component,
// letter case aside, ".EXE" optional): a name, or a name ending in "*" that takes any
// rest ("google-chrome*"). A program registered by its name comes first.
void RegisterDesktopProgramFamily(std::string_view pattern, DesktopProgramFamily program);

// Splits the command line at its first blank into the program and the argument tail. A
// program of the desktop gets the tail whole; any other program is found as a path (a
// word with "/") or on PATH and started detached with posix_spawn, the tail split at
// blanks into its arguments: never through a shell. Returns 33 on success, 2 when the
// program is not found or cannot be started.
UINT WinExec(std::string_view commandLine, int show);

}  // namespace win
