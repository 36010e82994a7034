#pragma once
// The main window comes back where the person left it: its top-left corner is kept in a
// section of its own, [Window], in the settings file.

#include "app/program.h"

namespace tagloom {

inline constexpr const char* kWindowSection = "Window";

// Moves the main window to the place kept, when one is kept and it is on the screen, and
// remembers where it starts.
void RestoreWindowPlace(Program& program);
// Keeps the main window's place once it has moved from where it started; a settings file
// that cannot be written keeps none.
void SaveWindowPlace(const Program& program);

}  // namespace tagloom
