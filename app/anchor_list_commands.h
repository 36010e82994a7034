#pragma once
// Helpers of the commands that fill the anchor list.

#include "app/program.h"

namespace tagloom {

// Says once, with a stop icon, that the list is full and further anchors were not added.
// Commands call it when an append (or an engine) met the limit.
void ReportListFull(const Program& program);

}  // namespace tagloom
