/*
 * Turns index text into HTML in one pass, holding each entry back until its end is known, because
 * the link address that must be written first stands last in the source. Run tracks the entry's
 * start and latest tag position, and WriteItem cuts text and address out of the source from them.
 * ListNesting writes the list and heading tags around the entries to the same sink, so its calls
 * must keep their order with the entry output.
 */
#include "convert/index.h"

#include <string_view>

#include "base/bytes.h"
#include "convert/nesting.h"

namespace tagloom {

namespace {

class IndexWriter {
  public:
    IndexWriter(std::string_view text, const IndexOptions& options, Sink& out)
        : text_(text), urlTag_(options.UrlTag), out_(out), nesting_(options.HeadLevels, out) {}

    void Run() {
        for (std::size_t i = 0; i < text_.size(); ++i) {
            char c = text_[i];
            bool printable = !IsBlank(static_cast<unsigned char>(c));
            if (printable && !inText_) {
                StartItem(i);
            }
            // inText_ is still false at an entry's first byte, so a tag character there is plain
            // text. Later ones overwrite earlier finds: with '|' as the tag, "a|b|c" links "a|b"
            // to "c".
            if (c == urlTag_ && inText_) {
                tagPos_ = i;
            }
            switch (c) {
                case '\t':
                    if (inText_) {
                        WriteItem(i);
                        out_.Write("\r\n");
                        inText_ = false;
                    }
                    indent_ += 2;
                    break;
                case '\n':
                    if (IsLoneLineFeed(text_, i)) {
                        EndLine(i);
                    }
                    out_.Put('\n');
                    break;
                case '\r':
                    EndLine(i);
                    break;
                case ' ':
                    if (!inText_) {
                        ++indent_;
                    }
                    break;
                default:
                    break;
            }
            if (printable) {
                inText_ = true;
            }
        }
        if (inText_) {
            WriteItem(text_.size());  // a last line without its line end
        }
        nesting_.CloseAll();
    }

  private:
    static constexpr std::size_t kNoTag = std::string_view::npos;

    void StartItem(std::size_t pos) {
        textStart_ = pos;
        tagPos_ = kNoTag;
        // Rounds an odd indentation down, 5 to depth 4, so that the depth stays even like the open
        // level it is compared with.
        std::int64_t level = indent_ / 2;
        nesting_.StartItem(2 * level, indent_);
    }

    // The item's bytes up to `end`, as a link when a tag was met, and its heading end.
    void WriteItem(std::size_t end) {
        if (tagPos_ != kNoTag) {
            out_.Write("<a href=\"");
            out_.Write(text_.substr(tagPos_ + 1, end - tagPos_ - 1));
            out_.Write("\">");
            out_.Write(text_.substr(textStart_, tagPos_ - textStart_));
            out_.Write("</a>");
        } else {
            out_.Write(text_.substr(textStart_, end - textStart_));
        }
        // Must run before indent_ changes, since the closing tag's number is worked out from it
        // again.
        nesting_.EndHeading(indent_);
    }

    // At a CR, or an LF alone, which reads as CR LF.
    void EndLine(std::size_t end) {
        if (inText_) {
            EndItem(end);
        } else {
            // indent_ is kept, so blanks on a line without text add to the next line's
            // indentation.
            out_.Write("<br>\r");
        }
    }

    void EndItem(std::size_t end) {
        WriteItem(end);
        indent_ = 0;
        inText_ = false;
        out_.Put('\r');
    }

    std::string_view text_;
    char urlTag_;
    Sink& out_;
    ListNesting nesting_;
    std::int64_t indent_ = 0;
    bool inText_ = false;
    std::size_t textStart_ = 0;
    std::size_t tagPos_ = kNoTag;
};

}  // namespace

void ConvertIndex(const DocumentBuffer& document, const IndexOptions& options, Sink& out) {
    IndexWriter(DocumentText(document), options, out).Run();
}

}  // namespace tagloom
