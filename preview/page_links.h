#pragma once
// The files a page links that the browser loads with it: stylesheets, scripts and images.
// A small HTML reader for this alone: it finds start tags and their attributes in any
// bytes, skips comments and the contents of scripts and styles, and never fails.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tagloom::preview {

// Reads a page a byte at a time, so a page of any size can be read from a file.
class LinkReader {
  public:
    void Feed(char byte);
    void Feed(std::string_view bytes) {
        for (char c : bytes) {
            Feed(c);
        }
    }
    // The addresses of the linked files, as the page writes them (entities of "&" read),
    // in the order of the page; and the page's <base href>, if it has one.
    const std::vector<std::string>& Links() const { return links_; }
    const std::optional<std::string>& Base() const { return base_; }

  private:
    enum class ReadState {
        Text = 0,             // between tags
        TagOpen = 1,          // just after "<"
        TagName = 2,          // a start tag's name
        EndTag = 3,           // "</" and what follows up to ">"
        BeforeAttribute = 4,  // blanks inside a start tag
        AttributeName = 5,
        AfterAttributeName = 6,  // blanks after a name: "=" or the next name may follow
        BeforeValue = 7,         // after "="
        DoubleQuoted = 8,
        SingleQuoted = 9,
        Unquoted = 10,
        Declaration = 11,  // "<!" or "<?": a comment, or anything up to ">"
        Comment = 12,      // "<!--" up to "-->"
        RawText = 13,      // inside a script or style: up to its end tag
    };
    void StartTag();
    void EndAttribute();
    void EndTag();

    ReadState state_ = ReadState::Text;
    std::string tag_;
    std::string name_;
    std::string value_;
    std::vector<std::pair<std::string, std::string>> attributes_;
    std::string declaration_;  // what follows "<!", while it may still begin a comment
    int dashes_ = 0;           // "-" just read in a comment
    std::string rawEnd_;       // "</script" or "</style" while in raw text
    std::size_t rawMatched_ = 0;
    std::vector<std::string> links_;
    std::optional<std::string> base_;
};

// The linked files of a page as paths: those the page's own folder holds, or a folder
// below it, as local files; addresses elsewhere (the web, other folders) are left out.
// `pagePath` is the page's absolute path.
std::vector<std::string> LinkedFiles(const std::string& pagePath, const LinkReader& reader);

// An address of a page at `pagePath` as the local path it names, or nothing when it names
// none: a relative address, an absolute path or a file: URL, resolved as a browser does
// (site/link.h); percent-escapes read, query and fragment dropped.
std::optional<std::string> LocalPath(const std::string& pagePath, std::string_view address);

}  // namespace tagloom::preview
