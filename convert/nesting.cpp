/*
 * Keeps the open list levels in step with each item's indentation: openLevel_ starts at 0 and
 * moves by 2, and a step that enters or leaves a level at or past the head level count writes one
 * list tag, which keeps the tags paired.
 */
#include "convert/nesting.h"

namespace tagloom {

ListNesting::ListNesting(std::int16_t headLevels, Sink& out)
    : headLevels_(headLevels < 0 ? 0 : headLevels), out_(out) {
    if (headLevels_ < 1) {
        out_.Write("<ul>\r\n");
    }
}

void ListNesting::StartItem(std::int64_t depth, std::int64_t indent) {
    while (openLevel_ > depth) {
        if (openLevel_ / 2 >= headLevels_) {
            out_.Write("</ul>\r\n");
        }
        openLevel_ -= 2;
    }
    while (openLevel_ < depth) {
        openLevel_ += 2;
        if (openLevel_ / 2 >= headLevels_) {
            out_.Write("<ul>\r\n");
        }
    }
    if (IsHeading(indent)) {
        HeadingTag("<h", indent);
    } else {
        out_.Write("<li>");
    }
}

void ListNesting::EndHeading(std::int64_t indent) {
    if (IsHeading(indent)) {
        HeadingTag("</h", indent);
    }
}

void ListNesting::CloseAll() {
    // With a head level count of 0, the pass at level 0 closes the outer list and leaves
    // openLevel_ at -2, which ends the loop.
    while (openLevel_ / 2 >= headLevels_) {
        out_.Write("</ul>\r\n");
        openLevel_ -= 2;
    }
}

void ListNesting::HeadingTag(std::string_view opening, std::int64_t indent) {
    out_.Write(opening);
    // Only one digit fits the tag: from heading 10 on the number is left out.
    std::int64_t number = indent / 2 + 1;
    if (number <= 9) {
        out_.Put(static_cast<char>('0' + number));
    }
    out_.Put('>');
}

}  // namespace tagloom
