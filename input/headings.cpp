/*
 * Turns headings into anchors with a state machine over single bytes. The text gathers across
 * inner tags, and only a closed end tag offers it to the list, so a heading cut off by the end of
 * the source is lost. The tally passes through each offer and is the whole result.
 */
#include "input/headings.h"

#include <string>

#include "base/bytes.h"

namespace tagloom {

std::optional<int> ParseHeadingLevels(std::string_view entry) {
    // The size test comes first, so an empty entry is refused before its first character is read.
    if (entry.size() != 1 || entry[0] < '0' || entry[0] > '9') {
        return std::nullopt;
    }
    return entry[0] - '0';
}

namespace {

enum class HeadingState {
    Outside = 0,    // looking for "<"
    TagOpen = 1,    // after "<": an H starts a heading
    HeadingH = 2,   // after "<H": a digit up to the level
    StartTag = 3,   // attributes of the heading's start tag, up to ">"
    Content = 4,    // the heading's text
    InnerOpen = 5,  // "<" inside the text
    InnerTag = 6,   // inside an inner tag, up to ">"
    EndSlash = 7,   // "</": an H ends the heading
    EndH = 8,       // "</H": any digit
    EndTag = 9,     // rest of the end tag, up to ">"
};

bool IsDigit(unsigned char c) {
    return c >= '0' && c <= '9';
}
bool IsH(unsigned char c) {
    return FoldUpper(c) == 'H';
}

}  // namespace

AppendTally HarvestHeadings(ByteSource& source, std::string_view prefix, int levels,
                            AnchorList& list) {
    AppendTally tally;
    HeadingState state = HeadingState::Outside;
    std::string text;
    while (source.Ok()) {
        unsigned char c = source.ReadByte();
        switch (state) {
            case HeadingState::Outside:
                if (c == '<') {
                    state = HeadingState::TagOpen;
                }
                break;
            case HeadingState::TagOpen:
                state = IsH(c) ? HeadingState::HeadingH : HeadingState::Outside;
                break;
            case HeadingState::HeadingH:
                // The digit test has to come first: a byte below '0' gives a negative difference,
                // which would pass the level test. With levels 3, "<h3" goes on and "<h4" is
                // skipped as ordinary markup.
                state = IsDigit(c) && c - '0' <= levels ? HeadingState::StartTag
                                                        : HeadingState::Outside;
                break;
            case HeadingState::StartTag:
                if (c == '>') {
                    text.clear();
                    state = HeadingState::Content;
                }
                break;
            case HeadingState::Content:
                if (c == '<') {
                    // At the limit further bytes are dropped but the state stays, so the end tag
                    // is still recognized.
                    state = HeadingState::InnerOpen;
                } else if (!IsControl(c) && text.size() < kMaxField) {
                    // Line breaks and tabs vanish without leaving a space.
                    text.push_back(static_cast<char>(c));
                }
                break;
            case HeadingState::InnerOpen:
                if (c == '>') {
                    state = HeadingState::Content;
                } else if (c == '/') {
                    state = HeadingState::EndSlash;
                } else {
                    state = HeadingState::InnerTag;
                }
                break;
            case HeadingState::InnerTag:
                if (c == '>') {
                    state = HeadingState::Content;
                }
                break;
            case HeadingState::EndSlash:
                // "</b>" fails here and is skipped like any inner tag, and the heading's text goes
                // on after it.
                state = IsH(c) ? HeadingState::EndH : HeadingState::InnerTag;
                break;
            case HeadingState::EndH:
                state = IsDigit(c) ? HeadingState::EndTag : HeadingState::InnerTag;
                break;
            case HeadingState::EndTag:
                if (c == '>') {
                    // Without text the target would be the bare prefix, so such a heading is
                    // passed over and isn't counted in the tally.
                    if (!text.empty()) {
                        std::string target(prefix);
                        // Prefix "page.htm#" and text "Getting started" give the target
                        // "page.htm#Getting_started", while the anchor's text keeps its blank. The
                        // cut comes after joining, so a long prefix shortens the heading's part.
                        target += BlankToUnderscore(text);
                        // The scan goes on whatever the list answers, unlike HarvestAnchors, which
                        // stops at the first refusal.
                        tally.Offer(list, Anchor{Cut(target), text});
                    }
                    state = HeadingState::Outside;
                }
                break;
        }
    }
    return tally;
}

}  // namespace tagloom
