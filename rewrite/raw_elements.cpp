/*
 * Tells whether the tag at a "<" opens an element whose content is to be skipped whole, and where
 * that element ends. The tag's name is cut out and compared without regard to case, then the
 * matching end tag is searched for.
 */
#include "rewrite/raw_elements.h"

#include <array>

#include "base/bytes.h"

namespace tagloom {

namespace {

constexpr std::array<std::string_view, 4> kRawNames = {"TITLE", "SCRIPT", "STYLE", "TEXTAREA"};
constexpr std::size_t kLongestRawName = 8;

// As "/" ends a name too, an end tag such as "</TITLE>" yields an empty name and matches none.
bool EndsTagName(unsigned char c) {
    return IsBlank(c) || c == '>' || c == '/';
}

// Whether `bytes`, folded to upper case, are `name`.
bool IsName(std::string_view bytes, std::string_view name) {
    // Also covers a piece cut short by the end of the text.
    if (bytes.size() != name.size()) {
        return false;
    }
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (FoldUpper(static_cast<unsigned char>(bytes[i])) != name[i]) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::size_t RawElementEnd(std::string_view text, std::size_t lt) {
    // A name one byte longer than the longest is enough to tell it is none of them.
    std::size_t nameEnd = lt + 1;
    while (nameEnd < text.size() && nameEnd - lt <= kLongestRawName + 1 &&
           !EndsTagName(static_cast<unsigned char>(text[nameEnd]))) {
        ++nameEnd;
    }
    std::string_view tagName = text.substr(lt + 1, nameEnd - lt - 1);
    std::string_view raw;
    for (std::string_view name : kRawNames) {
        if (IsName(tagName, name)) {
            raw = name;
        }
    }
    if (raw.empty()) {
        return std::string_view::npos;
    }
    for (std::size_t at = text.find("</", nameEnd); at != std::string_view::npos;
         at = text.find("</", at + 1)) {
        if (IsName(text.substr(at + 2, raw.size()), raw)) {
            // In "<TITLE>a</title >b" with `lt` 0, `at` is 8 and `gt` 16, so 17 is returned.
            std::size_t gt = text.find('>', at + 2 + raw.size());
            return gt == std::string_view::npos ? text.size() : gt + 1;
        }
    }
    // Without an end tag the element takes the rest of the text; npos is kept for other tags.
    return text.size();
}

}  // namespace tagloom
