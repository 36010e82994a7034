/*
 * Streams thesaurus lines into an HTML page, comparing each line only with the state left by the
 * one before to decide whether new headings are due. Terms double as anchor names, and the values
 * of list relations become links to those names.
 */
#include "convert/thesaurus_page.h"

#include <array>

namespace tagloom {

namespace {

constexpr std::array<std::string_view, 5> kListRelations{"USE", "UF", "BT", "NT", "RT"};

}  // namespace

bool IsListRelation(std::string_view code) {
    for (std::string_view list : kListRelations) {
        if (code == list) {
            return true;
        }
    }
    return false;
}

void ThesaurusPage::WriteLine(std::string_view line) {
    ThesaurusLine fields = SplitLine(line);
    if (fields.Term != currentTerm_) {
        out_.Write("<A NAME=\"");
        out_.Write(fields.Term);
        out_.Write("\"><H1>");
        out_.Write(fields.Term);
        out_.Write("</H1></A>\r\n");
        currentTerm_ = fields.Term;
        // Without this, a new term starting with the relation the previous term ended on would get
        // no subheading.
        currentRelation_.clear();
    }
    if (fields.Relation != currentRelation_) {
        out_.Write("<H2>");
        out_.Write(fields.Relation);
        out_.Write("</H2>\r\n");
        currentRelation_ = fields.Relation;
    }
    if (IsListRelation(fields.Relation)) {
        WriteLinkList(fields.Value);
    } else {
        out_.Write(fields.Value);
        out_.Write("<BR>\r\n");
    }
}

// One link per piece between "+"; each "+" starts the next line. A "+" at the end starts no
// further piece.
void ThesaurusPage::WriteLinkList(std::string_view value) {
    std::size_t start = 0;
    while (start < value.size()) {
        std::size_t plus = value.find('+', start);
        // For the last piece plus is npos, and substr cuts the oversized count to what is left.
        // "a+b" gives "a" and "b"; "a++b" also gives an empty link between them.
        std::string_view piece = value.substr(start, plus - start);
        out_.Write("<A HREF=\"#");
        out_.Write(piece);
        out_.Write("\">");
        out_.Write(piece);
        out_.Write("</A>\r\n");
        if (plus == std::string_view::npos) {
            break;
        }
        out_.Put('+');
        start = plus + 1;
    }
    out_.Write("<BR>\r\n");
}

ThesaurusResult ConvertThesaurus(LineReader& in, Sink& out) {
    ThesaurusPage page(out);
    std::string line;
    while (in.ReadLine(line)) {
        if (in.Error() != 0) {
            break;  // a line cut short by the failure is not written
        }
        page.WriteLine(line);
        if (out.Failed()) {
            return {ThesaurusOutcome::WriteFailed, out.Error()};
        }
    }
    // Reached from the break as well as when no line is left, so the error code tells a failed
    // read from the plain end of input.
    if (in.Error() != 0) {
        return {ThesaurusOutcome::ReadFailed, in.Error()};
    }
    return {};
}

}  // namespace tagloom
