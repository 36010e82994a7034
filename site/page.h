#pragma once
// What a page holds for a link checker: its links with where their start tags stand, and
// its fragment targets. The page is read by an HTML5 parser, as a browser reads it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tagloom::site {

// Where a start tag's "<" stands: 1-based line and column. Lines end at LF, CR LF or a
// lone CR, as HTML reads them. Columns are counted as compilers count them: each UTF-8
// character (and each byte that is not one) is one column, and a TAB moves on to the next
// of the stops 1, 9, 17, ...
struct SourcePlace {
    std::uint32_t Line = 0;
    std::uint32_t Column = 0;
};

struct PageLink {
    SourcePlace Place;
    std::string Value;  // the attribute's value, character references decoded
    // A file the browser loads with the page (a stylesheet or icon, a script, an image),
    // not one the person goes to.
    bool LoadedWithPage = false;
};

struct PageTarget {
    std::string Name;  // an id, or the name of an a element
    std::string Text;  // the element's text; only when asked for
};

struct PageFacts {
    std::vector<PageLink> Links;      // in source order
    std::vector<PageTarget> Targets;  // in document order
    // The href of the first base element that has one: what relative links resolve against.
    std::optional<std::string> Base;
};

enum class WithText { No, Yes };

// The bytes are read as UTF-8; bytes that are not UTF-8 read as U+FFFD. Pages of 4 GiB
// or more are not read (the parser counts in 32 bits): the result is empty.
PageFacts ReadPage(std::string_view html, WithText withText = WithText::No);

// The largest page ReadPage reads.
inline constexpr std::size_t kMaxPageSize = 0xFFFFFFFFu;

// What a target's text may hold: whitespace runs made one space, trimmed, at most this
// many bytes, cut at a character boundary.
inline constexpr std::size_t kMaxTargetText = 255;

}  // namespace tagloom::site
