#pragma once
// Headings and nested lists by indentation, shared by the outline and index converters.

#include <cstdint>
#include <string_view>

#include "base/document_buffer.h"
#include "base/sink.h"

namespace tagloom {

// Converters read a document as zero-terminated text: a byte 0 inside it ends it.
inline std::string_view DocumentText(const DocumentBuffer& document) {
    std::string_view all = document.View();
    return all.substr(0, all.find('\0'));
}

// Depths are counted in half levels (a space is 1, a tab 2). Levels below the head level
// count are headings; deeper ones are list levels, and only list levels write "<ul>" and
// "</ul>". Working values are wider than the 16-bit count so that a deep run of blanks
// cannot wrap them.
class ListNesting {
  public:
    // Writes the outer list when level 0 is already a list level. A negative count (which
    // the option dialogs never produce) is taken as 0, so closing always comes to an end.
    ListNesting(std::int16_t headLevels, Sink& out);

    bool IsHeading(std::int64_t indent) const { return indent / 2 < headLevels_; }

    // Opens and closes list levels until `depth` is reached, then writes the item's opening
    // tag: "<hN>" for a heading, "<li>" otherwise.
    void StartItem(std::int64_t depth, std::int64_t indent);
    // "</hN>" when the item at `indent` is a heading; nothing for a list item.
    void EndHeading(std::int64_t indent);
    // Closes every list level still open, the outer one included.
    void CloseAll();

  private:
    void HeadingTag(std::string_view opening, std::int64_t indent);

    std::int64_t headLevels_;
    std::int64_t openLevel_ = 0;
    Sink& out_;
};

}  // namespace tagloom
