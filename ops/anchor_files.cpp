/*
 * Each operation here passes a source or the list to an engine and turns what comes back into
 * messages of an Outcome. Those that fill the list add to the caller's own list and tell when it
 * met its limit; only the harvest of named anchors also tells a count. The two that write run
 * inside WriteTo, which opens, fills and finishes the destination.
 */
#include "ops/anchor_files.h"

#include "anchors/exchange.h"
#include "anchors/list_page.h"
#include "input/headings.h"

namespace tagloom::ops {

void TellListFull(bool listFull, const AnchorList& list, Outcome& told) {
    if (listFull) {
        told.Tell(kAnchorListFullCaption, CountText(list.Count()));
    }
}

Outcome TellHarvest(const HarvestResult& result, const AnchorList& list) {
    Outcome told;
    // A full list adds a stop message and so makes the outcome not Ok, yet the count still follows
    // as a second message.
    TellListFull(result.ListFull, list, told);
    told.Tell(kAnchorsExtractedCaption, CountText(list.Count()));
    return told;
}

Outcome CollectAnchors(ByteSource& page, std::string_view prefix, AnchorList& list) {
    return TellHarvest(HarvestAnchors(page, prefix, list), list);
}

Outcome CollectHeadings(ByteSource& page, std::string_view prefix, int levels, AnchorList& list) {
    Outcome told;
    TellListFull(HarvestHeadings(page, prefix, levels, list).ListFull(), list, told);
    return told;
}

Outcome LoadAnchorRecords(ByteSource& records, AnchorList& list) {
    Outcome told;
    TellListFull(ParseAnchorText(records, list).ListFull(), list, told);
    return told;
}

Outcome SaveAnchorList(const AnchorList& list, Destination& to) {
    return WriteTo(to, kErrorCreatingFileCaption, kErrorCreatingFileCaption,
                   [&](Sink& out, Outcome& told) {
                       WriteAnchorText(list, out);
                       // Told before the file is finished, but WriteTo hands it on only when
                       // Finish succeeds.
                       TellWritten(to, kAnchorsSavedCaption, told);
                   });
}

Outcome WriteListPage(const AnchorList& list, Destination& to) {
    return WriteTo(to, kErrorCreatingFileCaption, kErrorCreatingFileCaption,
                   [&](Sink& out, Outcome& told) {
                       WriteAnchorListPage(list, out);
                       TellWritten(to, kHtmlFileCreatedCaption, told);
                   });
}

void TellTooLarge(const FileSource& source, const std::string& path, Outcome& told) {
    if (source.TooLarge()) {
        told.Tell(kFileTooLargeCaption, path);
    }
}

}  // namespace tagloom::ops
