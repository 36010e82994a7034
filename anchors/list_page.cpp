/*
 * Builds the HTML list by handing link markup to the exchange text's record writer.
 */
#include "anchors/list_page.h"

#include "anchors/exchange.h"

namespace tagloom {

void WriteAnchorListPage(const AnchorList& list, Sink& sink) {
    sink.Write("<ul>\r\n");
    WriteFramedAnchors(list, sink, "<li><a href=\"", "\">", "</a>\r\n");
    sink.Write("</ul>\r\n");
}

}  // namespace tagloom
