#pragma once
// The option dialogs of the outline and index conversions.

#include "win/dialog.h"

namespace tagloom {

// "OptionsDialog": the link text and the head level count.
inline constexpr int kLinkTextFieldId = 101;
inline constexpr int kHeadLevelsFieldId = 102;
const win::DialogTemplate& OptionsDialogTemplate();

// "IndexDialog": the URL tag and the head level count.
inline constexpr int kUrlTagFieldId = 101;
inline constexpr int kIndexHeadLevelsFieldId = 102;
const win::DialogTemplate& IndexDialogTemplate();

}  // namespace tagloom
