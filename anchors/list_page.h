#pragma once
// The anchor list as an HTML fragment: one unordered list with a link per anchor.

#include "anchors/anchor_list.h"
#include "base/sink.h"

namespace tagloom {

// "<ul>", one "<li><a href=...>...</a>" line per anchor in list order, "</ul>"; every
// line ends in CR LF and nothing is escaped, so fields may carry their own markup.
void WriteAnchorListPage(const AnchorList& list, Sink& sink);

}  // namespace tagloom
