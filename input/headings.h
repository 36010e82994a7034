#pragma once
// Heading harvesting: every heading element up to a level becomes an anchor whose Text is
// the heading's text and whose Target is a prefix and that text with blanks made "_".

#include <optional>
#include <string_view>

#include "anchors/anchor_list.h"
#include "anchors/append_tally.h"
#include "base/byte_source.h"

namespace tagloom {

// The highest level to harvest, read from the level entry: only a single digit reads;
// anything else (empty, a space, a sign, a letter, more than one character) is refused.
std::optional<int> ParseHeadingLevels(std::string_view entry);

// Reads `source` while it is Ok and appends an anchor for every heading "<Hn ...>" with
// n <= levels whose text is not empty, up to its end tag "</Hm>" of any level. Inner tags
// and control bytes of the text are dropped; Text and Target are cut at 255 bytes.
AppendTally HarvestHeadings(ByteSource& source, std::string_view prefix, int levels,
                            AnchorList& list);

}  // namespace tagloom
