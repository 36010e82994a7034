/*
 * Finds named anchors with a state machine that reads the source one byte at a time and never
 * steps back. A mismatch in the opening tag returns it to the outside state; once the name's value
 * has begun, it stays with the element until the end tag. Target and text build up in two strings
 * that are reused from element to element, and a record is appended only when the end tag closes.
 * An element cut off by the end of the source therefore adds nothing.
 */
#include "input/harvest.h"

#include <string>

#include "base/bytes.h"

namespace tagloom {

namespace {

// The states of the scan, numbered as in the state table of the design.
enum class HarvestState {
    OutsideTag = 0,
    AfterOpen = 1,  // "<" seen: A must come at once
    AfterA = 2,     // a blank must follow
    BeforeName = 3,
    NameN = 4,
    NameA = 5,
    NameM = 6,
    BeforeEquals = 7,
    BeforeValue = 8,
    InValue = 9,
    RestOfTag = 10,  // further attributes up to ">"
    InContent = 11,
    InnerTag = 12,
    InnerSlash = 13,  // "/" in an inner tag: the next byte decides
    InnerEndTag = 14,
    EndTag = 15,  // "</A" seen: the element ends at ">"
};

// Bytes past the limit are dropped without a sign, while the scan itself goes on so that the end
// of the element is still found.
void AddByte(std::string& field, unsigned char c) {
    if (field.size() < kMaxField) {
        field.push_back(static_cast<char>(c));
    }
}

}  // namespace

HarvestResult HarvestAnchors(ByteSource& source, std::string_view prefix, AnchorList& list) {
    HarvestResult result;
    HarvestState state = HarvestState::OutsideTag;
    std::string target, text;
    using S = HarvestState;
    while (source.Ok()) {
        unsigned char c = source.ReadByte();
        unsigned char up = FoldUpper(c);
        switch (state) {
            case S::OutsideTag:
                state = c == '<' ? S::AfterOpen : S::OutsideTag;
                break;
            case S::AfterOpen:
                // Only "<A" opens an anchor: waiting further would take <META NAME=...> for
                // one, with the page up to the next "</a>" as its text.
                state = up == 'A' ? S::AfterA : c == '<' ? S::AfterOpen : S::OutsideTag;
                break;
            case S::AfterA:
                state = IsBlank(c) ? S::BeforeName : S::OutsideTag;
                break;
            case S::BeforeName:
                // NAME has to be the first attribute: any other letter here gives up the tag.
                state = up == 'N' ? S::NameN : IsBlank(c) ? S::BeforeName : S::OutsideTag;
                break;
            case S::NameN:
                state = up == 'A' ? S::NameA : S::OutsideTag;
                break;
            case S::NameA:
                state = up == 'M' ? S::NameM : S::OutsideTag;
                break;
            case S::NameM:
                state = up == 'E' ? S::BeforeEquals : S::OutsideTag;
                break;
            case S::BeforeEquals:
                state = c == '=' ? S::BeforeValue : IsBlank(c) ? S::BeforeEquals : S::OutsideTag;
                break;
            case S::BeforeValue:
                if (c == '"') {
                    // Assigning here also discards what an earlier element left. The prefix counts
                    // toward the limit, so with a limit of 255 a prefix of 250 bytes leaves room
                    // for 5 bytes of the name.
                    target = Cut(prefix);
                    state = S::InValue;
                } else if (!IsBlank(c)) {
                    state = S::OutsideTag;
                }
                break;
            case S::InValue:
                if (c == '"') {
                    state = S::RestOfTag;
                } else if (!IsControl(c)) {
                    AddByte(target, c);
                }
                break;
            case S::RestOfTag:
                if (c == '>') {
                    // The text string still holds the previous element's content, so it is emptied
                    // before this one's begins.
                    text.clear();
                    state = S::InContent;
                }
                break;
            case S::InContent:
                if (c == '<') {
                    state = S::InnerTag;
                } else if (!IsControl(c)) {
                    AddByte(text, c);
                }
                break;
            case S::InnerTag:
                state = c == '>' ? S::InContent : c == '/' ? S::InnerSlash : S::InnerTag;
                break;
            case S::InnerSlash:
                state = up == 'A' ? S::EndTag : S::InnerEndTag;
                break;
            case S::InnerEndTag:
                state = c == '>' ? S::InContent : S::InnerEndTag;
                break;
            case S::EndTag:
                if (c == '>') {
                    // Added rises only after the list has taken the record, so it equals the
                    // number of records appended. A refusal ends the scan at once and leaves the
                    // rest of the source unread.
                    if (!list.Append({target, text})) {
                        result.ListFull = true;
                        return result;
                    }
                    ++result.Added;
                    state = S::OutsideTag;
                }
                break;
        }
    }
    return result;
}

}  // namespace tagloom
