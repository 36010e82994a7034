/*
 * Turns a plain-text outline into HTML in one pass, writing as it reads instead of collecting
 * items first. The first non-blank byte after a line start or tab makes ListNesting open an item
 * at the indentation counted so far, and a tab or line end after text closes its heading. The
 * indentation and the text flag carry this state from byte to byte.
 */
#include "convert/outline.h"

#include "base/bytes.h"
#include "convert/nesting.h"

namespace tagloom {

void ConvertIndentedOutline(const DocumentBuffer& document, std::int16_t headLevels, Sink& out) {
    ListNesting nesting(headLevels, out);
    std::int64_t indent = 0;
    bool lineHasText = false;
    auto endLine = [&] {
        // A line without text keeps its indentation for the next one.
        if (!lineHasText) {
            out.Write("<br>\r");
        } else {
            // The closing tag takes its number from indent, so this comes before the reset.
            nesting.EndHeading(indent);
            indent = 0;
            lineHasText = false;
            out.Put('\r');
        }
    };
    std::string_view text = DocumentText(document);
    for (std::size_t i = 0; i < text.size(); ++i) {
        char byte = text[i];
        auto b = static_cast<unsigned char>(byte);
        // Stands ahead of the switch so that the item's opening tag goes out before its first
        // byte.
        if (!IsBlank(b) && !lineHasText) {
            nesting.StartItem(indent, indent);
        }
        switch (b) {
            case '\t':
                // Text after a tab is a new item one level deeper than the line.
                if (lineHasText) {
                    nesting.EndHeading(indent);
                    out.Write("\r\n");
                    lineHasText = false;
                }
                indent += 2;
                break;
            case '\n':
                // In a CR LF pair the CR has already ended the line; ending it again would add a
                // break for an empty line.
                if (IsLoneLineFeed(text, i)) {
                    endLine();
                }
                out.Put('\n');
                break;
            case '\r':
                endLine();
                break;
            case ' ':
                if (!lineHasText) {
                    ++indent;
                } else {
                    out.Put(' ');
                }
                break;
            case '"':
                out.Write("&quot;");
                break;
            case '&':
                out.Write("&amp;");
                break;
            case '<':
                out.Write("&lt;");
                break;
            case '>':
                out.Write("&gt;");
                break;
            default:
                if (!IsControl(b)) {
                    out.Put(byte);
                }
                break;
        }
        if (!IsBlank(b)) {
            lineHasText = true;
        }
    }
    nesting.CloseAll();
}

}  // namespace tagloom
