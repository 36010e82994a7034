#pragma once
// The two scans that find where a rewriting run puts named anchors. Both only read the
// document; they stop at its first byte 0 and never read past its end.

#include <cstddef>
#include <string>
#include <string_view>

#include "anchors/anchor_list.h"
#include "anchors/append_tally.h"
#include "base/document_buffer.h"
#include "rewrite/hit_list.h"

namespace tagloom {

// Appends a hit wherever the Text of an anchor of `anchors` occurs in running text:
// outside tags, outside anchor start tags and outside anchor content, and outside TITLE,
// SCRIPT, STYLE and TEXTAREA elements. Where several texts
// match at one place the anchor with the highest index wins; the scan goes on behind the
// match, so spans never overlap.
void ScanAnchorTexts(const DocumentBuffer& doc, const AnchorList& anchors, HitList& hits);

// Appends a hit for every complete heading (<H and a digit, up to the ">" of the next tag
// that begins "</H"). Its text is its content (the first 255 bytes, inner tags included)
// without control bytes. A heading reuses the last anchor whose Text equals that text;
// otherwise a new anchor pointing at `targetPrefix` + the content's text is appended. The
// hit wraps the content as written. When the list is full such a heading gets no hit and is
// counted as refused (Refused); the list may have grown either way.
AppendTally ScanHeadings(const DocumentBuffer& doc, std::string_view targetPrefix,
                         AnchorList& anchors, HitList& hits);

}  // namespace tagloom
