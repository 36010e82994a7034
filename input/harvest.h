#pragma once
// The named-anchor scanner: appends an Anchor for every A element whose first attribute
// is NAME with a value in double quotes.

#include <cstddef>
#include <string_view>

#include "anchors/anchor_list.h"
#include "base/byte_source.h"

namespace tagloom {

struct HarvestResult {
    std::size_t Added = 0;
    bool ListFull = false;  // an element was found but the list had no room for it
};

// Reads the source until it is no longer Ok. Every Target is `prefix` followed by the
// name; both fields are cut at kMaxField bytes. Stops at the first element that the full
// list refuses.
HarvestResult HarvestAnchors(ByteSource& source, std::string_view prefix, AnchorList& list);

}  // namespace tagloom
