#pragma once
// The small window over the main window's viewer frame that shows the browser's class
// icon.

#include "app/program.h"

namespace tagloom {

// Made over the frame kViewerIconFrameId of the main window, borderless and visible. It
// draws program.ViewerIcon.Icon at its top-left corner, or only its background.
void CreateViewerIconWindow(Program& program);

// Takes the class icon of the watched window (0 when it is no window) and repaints the
// icon window when that differs from what it shows; nothing otherwise, so idle passes
// do not flicker.
void RefreshViewerIcon(Program& program);

}  // namespace tagloom
