#pragma once
// What a screen reader says of the main window's controls, and the tooltips: a name that
// can be spoken in place of a caption such as "< &Save" or "Auto&link }", and one sentence
// of what the control does and where its result goes, in the help document's words.

#include <string_view>

#include "win/types.h"

namespace tagloom {

struct ControlText {
    std::string_view Caption;  // a button's caption, or the store an icon stands for
    std::string_view Name;
    std::string_view Description;
};

// One row per button of the panel, then one per store.
extern const ControlText kPanelTexts[];
extern const std::size_t kPanelTextCount;

// Gives every button and icon of the main window its name and description. An icon is
// named by the store of the box it stands in, or by what it marks outside the boxes.
void DescribeMainWindow(win::HWND mainWindow);

}  // namespace tagloom
