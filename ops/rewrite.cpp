#include "ops/rewrite.h"

#include "ops/anchor_files.h"
#include "rewrite/anchored_writer.h"
#include "rewrite/auto_link.h"
#include "rewrite/placement_scan.h"

namespace tagloom::ops {

Placement PlaceAnchorTexts(const DocumentBuffer& doc, const AnchorList& list) {
    Placement placement;
    ScanAnchorTexts(doc, list, placement.Hits);
    return placement;
}

Placement PlaceHeadingAnchors(const DocumentBuffer& doc, std::string_view prefix,
                              AnchorList& list) {
    Placement placement;
    AppendTally tally = ScanHeadings(doc, prefix, list, placement.Hits);
    TellListFull(tally.ListFull(), list, placement.Told);
    return placement;
}

Outcome WriteAnchoredCopy(const DocumentBuffer& doc, const HitList& hits,
                          const std::string& linkText, Destination& to) {
    Outcome told;
    told.Tell(kAnchorsAddedCaption, CountText(hits.size()));
    // A file that could not be made or written whole is said so, after the count.
    told.Append(WriteTo(to, kErrorCreatingFileCaption, kErrorCreatingFileCaption,
                        [&](Sink& out, Outcome&) {
                            WriteAnchoredDocument(doc, hits, linkText, RunStamp(to.DateTime()),
                                                  out);
                        }));
    return told;
}

Outcome LinkDocument(const DocumentBuffer& doc, const AnchorList& list, std::string_view prefix,
                     const std::string& linkText, Destination& to) {
    // In place of the count when the file fails: a count of links in a file that is not
    // there would mislead.
    return WriteTo(to, kErrorCreatingFileCaption, kErrorCreatingFileCaption,
                   [&](Sink& out, Outcome& told) {
                       std::uint64_t links = AutoLink(doc, list, prefix, linkText, out);
                       if (doc.Size() != 0) {
                           told.Tell(kLinksAddedCaption, CountText(links));
                       }
                   });
}

}  // namespace tagloom::ops
