#pragma once
// The rewriting operations: named anchors where the list's texts or the headings stand, and
// links to the list's anchors. Anchoring runs in two steps because the window asks for the
// link text between them.

#include <cstdint>
#include <string>
#include <string_view>

#include "anchors/anchor_list.h"
#include "base/document_buffer.h"
#include "ops/destination.h"
#include "ops/outcome.h"
#include "rewrite/hit_list.h"

namespace tagloom::ops {

// Step one: where the anchors go, and what finding them told.
struct Placement {
    HitList Hits;
    Outcome Told;
};
// "Auto&anchor }": wherever the Text of an anchor of `list` occurs.
Placement PlaceAnchorTexts(const DocumentBuffer& doc, const AnchorList& list);
// "Anchor h&eadings": at every heading; a heading new to the list is appended to it under
// `prefix`. A full list is told.
Placement PlaceHeadingAnchors(const DocumentBuffer& doc, std::string_view prefix,
                              AnchorList& list);

// Step two: "Anchors added:" with the count of hits, told before anything is written, then
// the document with its named anchors and links written to `to`.
Outcome WriteAnchoredCopy(const DocumentBuffer& doc, const HitList& hits,
                          const std::string& linkText, Destination& to);

// "Auto&link }": links to the anchors of `list`, then "Links added:" with their count once
// the file is written whole (no count for an empty document).
Outcome LinkDocument(const DocumentBuffer& doc, const AnchorList& list, std::string_view prefix,
                     const std::string& linkText, Destination& to);

}  // namespace tagloom::ops
