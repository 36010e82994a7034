#pragma once
// Small builders shared by the rewriting tests.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "anchors/anchor_list.h"
#include "base/document_buffer.h"
#include "rewrite/hit_list.h"

namespace tagloom::testing {

inline DocumentBuffer Doc(std::string bytes) {
    return DocumentBuffer{std::move(bytes)};
}

inline void Add(AnchorList& anchors, const std::vector<std::pair<std::string, std::string>>& rows) {
    for (const auto& [target, text] : rows) {
        anchors.Append(Anchor{target, text});
    }
}

// The list as (Target, Text) rows, the shape `Add` takes.
inline std::vector<std::pair<std::string, std::string>> Rows(const AnchorList& anchors) {
    std::vector<std::pair<std::string, std::string>> rows;
    for (std::size_t i = 0; i < anchors.Count(); ++i) {
        rows.emplace_back(anchors.At(i).Target(), anchors.At(i).Text());
    }
    return rows;
}

// A hit as (index of its anchor in the list, position); -1 for an anchor not in the list.
using Spot = std::pair<int, std::uint32_t>;

inline std::vector<Spot> Spots(const AnchorList& anchors, const HitList& hits) {
    std::vector<Spot> spots;
    for (const AnchorHit& hit : hits) {
        int index = -1;
        for (std::size_t i = 0; i < anchors.Count(); ++i) {
            if (&anchors.At(i) == hit.AnchorRef) {
                index = static_cast<int>(i);
            }
        }
        spots.emplace_back(index, hit.Position);
    }
    return spots;
}

}  // namespace tagloom::testing
