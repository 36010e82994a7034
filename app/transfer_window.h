#pragma once
// The small always-on-top window whose button brings the anchor list back from Notepad.

#include "app/program.h"

namespace tagloom {

inline constexpr int kTransferButtonId = 114;

// Made hidden at start-up: no parent, an empty caption bar, no system menu, always on
// top, sized to its one button "Transfer to TagloomW".
void CreateTransferWindow(Program& program);

// The operation of the transfer button.
void TransferBack(Program& program);

}  // namespace tagloom
