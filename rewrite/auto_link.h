#pragma once
// Copies a document and puts a link to an anchor's Target right after every place in the
// running text where its Text has just been read.

#include <cstdint>
#include <string_view>

#include "anchors/anchor_list.h"
#include "base/document_buffer.h"
#include "base/sink.h"

namespace tagloom {

// Streams every byte of `doc` (all Size() bytes; a byte 0 counts as a blank) to `out` and
// writes "\r\n<A HREF=\"Target\">linkText</A>\r\n" after each completed Text. Links found
// inside an anchor element wait for the ">" of its closing tag; inside a named anchor the
// anchor whose Target is `targetPrefix` + the upper-case NAME value is left out. Links
// still waiting at the end are dropped. TITLE, SCRIPT, STYLE and TEXTAREA elements are
// copied unread, as if they were one tag. `targetPrefix` is "name.ext#" of the output file.
// Returns the number of links written.
std::uint64_t AutoLink(const DocumentBuffer& doc, const AnchorList& anchors,
                       std::string_view targetPrefix, std::string_view linkText, Sink& out);

}  // namespace tagloom
