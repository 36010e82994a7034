#pragma once
// What the anchor-harvesting commands share.

#include "app/program.h"
#include "input/harvest.h"

namespace tagloom {

// After a HarvestAnchors run: the list-full message if the list refused an anchor, then
// "Anchors extracted" with the list's whole count right-aligned in 5.
void ReportHarvest(const Program& program, const HarvestResult& result);

}  // namespace tagloom
