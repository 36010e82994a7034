#include "anchors/list_page.h"

namespace tagloom {

void WriteAnchorListPage(const AnchorList& list, Sink& sink) {
    sink.Write("<ul>\r\n");
    for (std::size_t i = 0; i < list.Count(); ++i) {
        const Anchor& anchor = list.At(i);
        sink.Write("<li><a href=\"");
        sink.Write(anchor.Target);
        sink.Write("\">");
        sink.Write(anchor.Text);
        sink.Write("</a>\r\n");
    }
    sink.Write("</ul>\r\n");
}

}  // namespace tagloom
