#pragma once
// The program's icon resources.

#include "win/types.h"

namespace tagloom {

// Adds "ICON_1", "IconFile", "IconAnchor", "IconClipboard", "IconNotepad" and "IconHelp"
// (as SVG pictures, 32 by 32) to the program's module.
void AddProgramIcons(win::HINSTANCE instance);

}  // namespace tagloom
