#pragma once
// Elements whose content is no markup: TITLE, SCRIPT, STYLE and TEXTAREA. The rewriting
// scans treat one as a single tag, so no anchor or link ever lands in a browser's tab
// title, a script or a form field.

#include <cstddef>
#include <string_view>

namespace tagloom {

// `lt` is the position of a "<" in `text`. When the name of the tag there (the bytes up to
// the first blank, ">" or "/") is one of those four in any letter case, the position just
// past the ">" that ends the next "</" + that name (any case; the byte after the name is
// not looked at), or text.size() when there is no such end tag. npos for any other tag.
std::size_t RawElementEnd(std::string_view text, std::size_t lt);

}  // namespace tagloom
