#pragma once
// The small window over control 119 that shows the browser's class icon.

#include "app/program.h"

namespace tagloom {

// Made over control 119 of the main window, borderless and visible. It draws
// program.ViewerIcon.Icon at its top-left corner, or only its background.
void CreateViewerIconWindow(Program& program);

}  // namespace tagloom
