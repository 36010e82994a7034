#include "rewrite/auto_link.h"

#include <algorithm>
#include <span>
#include <string>
#include <vector>

#include "base/bytes.h"
#include "rewrite/occurrence_filter.h"
#include "rewrite/raw_elements.h"
#include "rewrite/text_automaton.h"

namespace tagloom {

namespace {

// The running text remembered for matching: a Text longer than this never completes.
constexpr std::size_t kRecentTextLength = 255;

// The automaton over the Texts that can give a link. Its state stands for the longest end
// of the running text read so far that begins some Text, which is all that the last 255
// bytes of that text can tell about completed Texts.
class LinkAutomaton {
  public:
    // Only the Texts that may occur in what the run reads, as `filter` tells.
    LinkAutomaton(const AnchorList& anchors, const OccurrenceFilter& filter)
        : automaton_(LinkingTexts(anchors, filter)) {}

    // The Target of the anchor whose Text is numbered `number`.
    std::string_view TargetOf(std::uint32_t number) const {
        return std::string_view(targets_).substr(targetStarts_[number],
                                                 targetStarts_[number + 1] - targetStarts_[number]);
    }

    std::uint32_t Step(std::uint32_t node, unsigned char byte) const {
        return automaton_.Step(node, byte);
    }

    bool Completes(std::uint32_t node) const { return automaton_.Completes(node); }

    // Calls `use` with the number of every Text that ends at `node`, in list order.
    template <class Use>
    void ForEachCompleted(std::uint32_t node, Use use) {
        std::uint32_t first = automaton_.IsEnd(node) ? node : automaton_.ShorterEnd(node);
        if (first == TextAutomaton::kNone) {
            return;
        }
        if (automaton_.ShorterEnd(first) == TextAutomaton::kNone) {
            for (std::uint32_t index : automaton_.Ends(first)) {
                use(index);
            }
            return;
        }
        // Texts of several lengths end here: merge them back into list order.
        merged_.clear();
        for (std::uint32_t at = first; at != TextAutomaton::kNone; at = automaton_.ShorterEnd(at)) {
            std::span<const std::uint32_t> ends = automaton_.Ends(at);
            merged_.insert(merged_.end(), ends.begin(), ends.end());
        }
        std::sort(merged_.begin(), merged_.end());
        for (std::uint32_t index : merged_) {
            use(index);
        }
    }

  private:
    // The Texts of the anchors that can give a link, numbered in list order, and their
    // Targets side by side: a link is written without a visit to the anchor.
    TextAutomaton::Texts LinkingTexts(const AnchorList& anchors, const OccurrenceFilter& filter) {
        TextAutomaton::Texts texts(anchors.Count());
        targets_.reserve(anchors.Count() * 24);
        targetStarts_.reserve(anchors.Count() + 1);
        targetStarts_.push_back(0);
        for (std::size_t i = 0; i < anchors.Count(); ++i) {
            const AnchorRecord& anchor = anchors.At(i);
            if (!anchor.Target().empty() && anchor.Text().size() <= kRecentTextLength &&
                filter.MayOccur(anchor.Text())) {
                texts.Add(anchor.Text());
                targets_.append(anchor.Target());
                targetStarts_.push_back(static_cast<std::uint32_t>(targets_.size()));
            }
        }
        return texts;
    }

    // Declared first: filled while the automaton is made.
    std::string targets_;
    std::vector<std::uint32_t> targetStarts_;  // by number, and one more at the end
    TextAutomaton automaton_;
    std::vector<std::uint32_t> merged_;
};

enum class LinkState {
    RunningText = 0,
    AfterOpen = 1,  // after "<"
    AfterA = 2,     // after "<A"
    BeforeN = 3,    // 3 to 8: the letters of NAME=" one after the other, blanks between
    BeforeA = 4,
    BeforeM = 5,
    BeforeE = 6,
    BeforeEquals = 7,
    BeforeQuote = 8,
    NameValue = 9,
    InAnchorStartTag = 13,  // the rest of an anchor start tag
    InOtherTag = 14,
    AnchorContent = 15,
    AfterContentOpen = 16,   // after "<" in anchor content
    InContentTag = 17,       // a tag inside anchor content
    AfterContentSlash = 18,  // after "</" in anchor content
    InClosingTag = 19,       // the rest of the closing anchor tag
};

constexpr std::string_view kNameAttribute = "NAME=\"";

// Walks `bytes` as a link run reads them and tells `on`:
//   Read(c)            a byte of running text or of anchor content: texts are matched in
//                      these, one after the other, whatever lies between;
//   ReadInText(pos)    right after reading the running-text byte at `pos`;
//   NameByte(upper)    a byte of the NAME value of an anchor start tag, folded up;
//   NameEnd()          the quote that ends that value;
//   AnchorClosed(pos)  the ">" at `pos` of the closing tag of an anchor.
// A title, script, style or text area is passed over as one tag: nothing in it is read.
template <class On>
void WalkLinkText(std::string_view bytes, On& on) {
    LinkState state = LinkState::RunningText;
    // Leaves `pos` on the last byte of the raw element there, if there is one.
    auto skipRawElement = [&](std::size_t& pos) {
        std::size_t end = RawElementEnd(bytes, pos);
        if (end == std::string_view::npos) {
            return false;
        }
        pos = end - 1;
        return true;
    };
    for (std::size_t pos = 0; pos < bytes.size(); ++pos) {
        unsigned char c = static_cast<unsigned char>(bytes[pos]);
        unsigned char upper = FoldUpper(c);
        switch (state) {
            case LinkState::RunningText:
                if (c == '<') {
                    state = skipRawElement(pos) ? state : LinkState::AfterOpen;
                } else {
                    on.Read(c);
                    on.ReadInText(pos);
                }
                break;
            case LinkState::AfterOpen:
                state = upper == 'A' ? LinkState::AfterA : LinkState::InOtherTag;
                break;
            case LinkState::AfterA:
                state = IsBlank(c) ? LinkState::BeforeN : LinkState::InOtherTag;
                break;
            case LinkState::BeforeN:
            case LinkState::BeforeA:
            case LinkState::BeforeM:
            case LinkState::BeforeE:
            case LinkState::BeforeEquals:
            case LinkState::BeforeQuote: {
                int step = static_cast<int>(state) - static_cast<int>(LinkState::BeforeN);
                if (upper == static_cast<unsigned char>(kNameAttribute[step])) {
                    state = static_cast<LinkState>(static_cast<int>(state) + 1);
                } else if (c == '>') {
                    state = LinkState::AnchorContent;
                } else if (!IsBlank(c)) {
                    state = LinkState::InAnchorStartTag;
                }
                break;
            }
            case LinkState::NameValue:
                if (c == '"') {
                    on.NameEnd();
                    state = LinkState::InAnchorStartTag;
                } else {
                    on.NameByte(upper);
                }
                break;
            case LinkState::InAnchorStartTag:
                state = c == '>' ? LinkState::AnchorContent : state;
                break;
            case LinkState::InOtherTag:
                state = c == '>' ? LinkState::RunningText : state;
                break;
            case LinkState::AnchorContent:
                if (c == '<') {
                    state = skipRawElement(pos) ? state : LinkState::AfterContentOpen;
                } else {
                    on.Read(c);
                }
                break;
            case LinkState::AfterContentOpen:
                state = c == '/'   ? LinkState::AfterContentSlash
                        : c == '>' ? LinkState::AnchorContent
                                   : LinkState::InContentTag;
                break;
            case LinkState::InContentTag:
                state = c == '>' ? LinkState::AnchorContent : state;
                break;
            case LinkState::AfterContentSlash:
                state = upper == 'A' ? LinkState::InClosingTag
                        : c == '>'   ? LinkState::AnchorContent
                                     : LinkState::InContentTag;
                break;
            case LinkState::InClosingTag:
                if (c == '>') {
                    on.AnchorClosed(pos);
                    state = LinkState::RunningText;
                }
                break;
        }
    }
}

// The first walk: what the run reads, for the filter.
struct ReadBytes {
    OccurrenceFilter& Filter;

    void Read(unsigned char c) { Filter.Add(c); }
    void ReadInText(std::size_t) {}
    void NameByte(unsigned char) {}
    void NameEnd() {}
    void AnchorClosed(std::size_t) {}
};

// The second walk: copies the document and writes the links.
class Linker {
  public:
    Linker(std::string_view bytes, const AnchorList& anchors, const OccurrenceFilter& filter,
           std::string_view targetPrefix, std::string_view linkText, Sink& out)
        : bytes_(bytes), automaton_(anchors, filter), targetPrefix_(targetPrefix), pieces_(out) {
        linkEnd_.append("\">").append(linkText).append("</A>\r\n");
    }

    void Read(unsigned char c) {
        recent_ = automaton_.Step(recent_, c);
        if (automaton_.Completes(recent_)) {
            pending_.push_back(recent_);
        }
    }
    void ReadInText(std::size_t pos) { Flush(pos); }
    void NameByte(unsigned char upper) {
        if (currentTarget_.size() < kMaxField) {
            currentTarget_.push_back(static_cast<char>(upper));
        }
    }
    void NameEnd() { currentTarget_ = Cut(std::string(targetPrefix_) + currentTarget_); }
    void AnchorClosed(std::size_t pos) {
        Flush(pos);
        currentTarget_.clear();
    }

    // Writes the rest of the document; returns the number of links written.
    std::uint64_t Finish() {
        pieces_.Add(bytes_.substr(copied_));
        pieces_.Flush();
        return linksAdded_;
    }

  private:
    // Writes the document up to `pos` and the links waiting there.
    void Flush(std::size_t pos) {
        if (pending_.empty()) {
            return;
        }
        pieces_.Add(bytes_.substr(copied_, pos + 1 - copied_));
        copied_ = pos + 1;
        for (std::uint32_t node : pending_) {
            automaton_.ForEachCompleted(node, [&](std::uint32_t index) {
                std::string_view target = automaton_.TargetOf(index);
                if (target == currentTarget_) {
                    return;
                }
                pieces_.Add("\r\n<A HREF=\"").Add(target).Add(linkEnd_);
                ++linksAdded_;
            });
        }
        pending_.clear();
    }

    std::string_view bytes_;
    LinkAutomaton automaton_;
    std::string_view targetPrefix_;
    std::string linkEnd_;  // what follows the target in a link
    SinkPieces pieces_;    // the document and the links, on their way to the sink
    // The target of the named anchor whose content is read, or empty.
    std::string currentTarget_;
    // Where Texts completed while their links wait. The target to leave out cannot change
    // before they are written, so the anchors are picked when the links are written.
    std::vector<std::uint32_t> pending_;
    std::uint32_t recent_ = TextAutomaton::kRoot;
    std::uint64_t linksAdded_ = 0;
    std::size_t copied_ = 0;  // document bytes already written
};

}  // namespace

std::uint64_t AutoLink(const DocumentBuffer& doc, const AnchorList& anchors,
                       std::string_view targetPrefix, std::string_view linkText, Sink& out) {
    std::string_view bytes = doc.View();
    // Only a Text that occurs in what the run reads can complete.
    OccurrenceFilter filter;
    ReadBytes reader{filter};
    WalkLinkText(bytes, reader);
    Linker linker(bytes, anchors, filter, targetPrefix, linkText, out);
    WalkLinkText(bytes, linker);
    return linker.Finish();
}

}  // namespace tagloom
