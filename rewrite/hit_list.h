#pragma once
// The places where a rewriting run puts named anchors.

#include <cstdint>
#include <vector>

#include "anchors/anchor_list.h"

namespace tagloom {

struct AnchorHit {
    // An anchor of the AnchorList, not owned; two hits share an anchor when they point at
    // the same record.
    const AnchorRecord* AnchorRef = nullptr;
    // Where the anchor's text begins in the document.
    std::uint32_t Position = 0;
    // How many document bytes from Position the anchor wraps: its Text for a hit of the
    // anchor-text scan, the heading's content as written for a heading, whose Text leaves
    // out the content's line breaks.
    std::uint32_t Length = 0;

    bool operator==(const AnchorHit&) const = default;
};

// In order of discovery, which is ascending Position; spans never overlap.
using HitList = std::vector<AnchorHit>;

}  // namespace tagloom
