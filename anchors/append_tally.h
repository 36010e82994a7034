#pragma once
// What a reader that fills the anchor list did: the records it added, and the records
// the full list refused, so its command can tell the user that some were not taken.

#include <cstddef>
#include <string_view>

#include "anchors/anchor_list.h"

namespace tagloom {

struct AppendTally {
    std::size_t Added = 0;
    std::size_t Refused = 0;

    bool ListFull() const { return Refused != 0; }
    void Offer(AnchorList& list, const Anchor& anchor) { Count(list.Append(anchor)); }
    void Offer(AnchorList& list, std::string_view target, std::string_view text) {
        Count(list.Append(target, text));
    }

private:
    void Count(bool added) { ++(added ? Added : Refused); }
};

}  // namespace tagloom
