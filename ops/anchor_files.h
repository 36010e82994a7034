#pragma once
// The operations that fill the anchor list from pages and anchor files, and write it out
// as an anchor file or a page.

#include <string>
#include <string_view>

#include "anchors/anchor_list.h"
#include "anchors/append_tally.h"
#include "base/byte_source.h"
#include "input/harvest.h"
#include "ops/destination.h"
#include "ops/outcome.h"

namespace tagloom::ops {

// The list-full message with the list's count, when an append met the limit.
void TellListFull(bool listFull, const AnchorList& list, Outcome& told);

// "< A&nchors": the named anchors of a page, then "Anchors extracted" with the list's count.
Outcome CollectAnchors(ByteSource& page, std::string_view prefix, AnchorList& list);
// What a harvest of named anchors tells, wherever the page came from.
Outcome TellHarvest(const HarvestResult& result, const AnchorList& list);
// "< &Headings": the headings of a page up to `levels`.
Outcome CollectHeadings(ByteSource& page, std::string_view prefix, int levels, AnchorList& list);
// "&Load >" and "&Paste >": the records of an anchor file or the clipboard.
Outcome LoadAnchorRecords(ByteSource& records, AnchorList& list);
// "File too large to process:" for a file that ran past the bound of what a source reads.
void TellTooLarge(const FileSource& source, const std::string& path, Outcome& told);

// "< &Save": the list as an anchor file.
Outcome SaveAnchorList(const AnchorList& list, Destination& to);
// "To HT&ML >": the list as a page of links.
Outcome WriteListPage(const AnchorList& list, Destination& to);

}  // namespace tagloom::ops
