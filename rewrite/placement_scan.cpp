#include "rewrite/placement_scan.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "base/bytes.h"
#include "base/hash_map.h"
#include "rewrite/occurrence_filter.h"
#include "rewrite/raw_elements.h"
#include "rewrite/text_automaton.h"

namespace tagloom {

namespace {

// The running text the scans see: up to the first byte 0.
std::string_view ScannedText(const DocumentBuffer& doc) {
    std::string_view all = doc.View();
    return all.substr(0, std::min(all.size(), all.find('\0')));
}

unsigned char ByteAt(std::string_view text, std::size_t pos) {
    return static_cast<unsigned char>(text[pos]);
}

// Which anchor wins at each place of the text: the automaton reads the text once and every
// text that ends somewhere names the place where it begins. The highest index wins there.
// The automaton reads just far enough ahead of the places asked for that every text that
// begins there has ended, so the places it has named fit in a ring of the longest text's
// length.
class TextMatches {
  public:
    TextMatches(const AnchorList& anchors, std::string_view text)
        : text_(text), automaton_(MatchingTexts(anchors, text)) {
        std::size_t size = 1;
        while (size < reach_) {
            size *= 2;
        }
        ring_.assign(size, Best{});
    }

    // The winning anchor at `pos`, or null; `length` gets its text's length. `pos` never
    // goes back from one call to the next.
    const Anchor* Match(std::size_t pos, std::size_t& length) {
        if (automaton_.Empty()) {
            return nullptr;
        }
        ReadUpTo(std::min(text_.size(), pos + reach_));
        const Best& best = ring_[pos & (ring_.size() - 1)];
        if (best.Start != pos || best.Number == TextAutomaton::kNone) {
            return nullptr;
        }
        length = best.Length;
        return anchors_[best.Number];
    }

  private:
    struct Best {
        std::size_t Start = 0;
        std::uint32_t Number = TextAutomaton::kNone;
        std::uint32_t Length = 0;
    };

    // Only the texts that may occur in the text, numbered in list order, so that the
    // highest number wins.
    TextAutomaton::Texts MatchingTexts(const AnchorList& anchors, std::string_view text) {
        OccurrenceFilter filter;
        for (char c : text) {
            filter.Add(static_cast<unsigned char>(c));
        }
        TextAutomaton::Texts texts(anchors.Count());
        anchors_.reserve(anchors.Count());
        for (std::size_t i = 0; i < anchors.Count(); ++i) {
            const Anchor& anchor = anchors.At(i);
            if (!anchor.Text.empty() && anchor.Text.size() <= text.size() &&
                filter.MayOccur(anchor.Text)) {
                texts.Add(anchor.Text);
                anchors_.push_back(&anchor);
                reach_ = std::max(reach_, anchor.Text.size());
            }
        }
        return texts;
    }

    // Reads the text up to `end`, naming where the texts that end on the way begin.
    void ReadUpTo(std::size_t end) {
        for (; read_ < end; ++read_) {
            state_ = automaton_.Step(state_, ByteAt(text_, read_));
            if (!TextAutomaton::Completes(state_)) {
                continue;
            }
            std::uint32_t node = automaton_.IsEnd(state_) ? state_ : automaton_.ShorterEnd(state_);
            for (; node != TextAutomaton::kNone; node = automaton_.ShorterEnd(node)) {
                std::size_t length = automaton_.EndLength(node);
                std::uint32_t number = automaton_.Ends(node).back();
                std::size_t start = read_ + 1 - length;
                Best& best = ring_[start & (ring_.size() - 1)];
                if (best.Start != start || best.Number == TextAutomaton::kNone ||
                    best.Number < number) {
                    best = {start, number, static_cast<std::uint32_t>(length)};
                }
            }
        }
    }

    std::string_view text_;
    // Declared before the automaton: filled while its texts are gathered.
    std::vector<const Anchor*> anchors_;  // by number
    std::size_t reach_ = 0;               // the longest text's length
    TextAutomaton automaton_;
    std::uint32_t state_ = TextAutomaton::kRoot;
    std::size_t read_ = 0;    // bytes of the text read so far
    std::vector<Best> ring_;  // by place, modulo its size
};

enum class TextScanState {
    Text,             // running text: anchors are tried here
    InTag,            // any tag but an anchor start tag
    InAnchorTag,      // "<A" and a blank, up to ">"
    InAnchorContent,  // up to "</A" and ">", blanks between
};

// The length of the anchor end tag at `pos` ("</A", blanks, ">"), or 0 when there is none:
// pages written by tools often put a line break or a space before the ">".
std::size_t AnchorCloseLength(std::string_view text, std::size_t pos) {
    if (text.size() - pos < 4 || text[pos] != '<' || text[pos + 1] != '/' ||
        FoldUpper(ByteAt(text, pos + 2)) != 'A') {
        return 0;
    }
    std::size_t end = pos + 3;
    while (end < text.size() && IsBlank(ByteAt(text, end))) {
        ++end;
    }
    return end < text.size() && text[end] == '>' ? end + 1 - pos : 0;
}

}  // namespace

void ScanAnchorTexts(const DocumentBuffer& doc, const AnchorList& anchors, HitList& hits) {
    std::string_view text = ScannedText(doc);
    TextMatches matches(anchors, text);
    TextScanState state = TextScanState::Text;
    std::size_t pos = 0;
    while (pos < text.size()) {
        unsigned char c = ByteAt(text, pos);
        switch (state) {
            case TextScanState::Text:
                if (c == '<') {
                    // The blank after "<A" may be the end of the text itself.
                    bool anchorTag = pos + 1 < text.size() &&
                                     FoldUpper(ByteAt(text, pos + 1)) == 'A' &&
                                     (pos + 2 >= text.size() || IsBlank(ByteAt(text, pos + 2)));
                    std::size_t raw = anchorTag ? std::string_view::npos : RawElementEnd(text, pos);
                    if (raw != std::string_view::npos) {
                        pos = raw;  // a title or script is one tag: nothing is found in it
                    } else {
                        pos += anchorTag ? 3 : 1;
                        state = anchorTag ? TextScanState::InAnchorTag : TextScanState::InTag;
                    }
                } else {
                    std::size_t length = 0;
                    if (const Anchor* found = matches.Match(pos, length)) {
                        hits.push_back({found, static_cast<std::uint32_t>(pos),
                                        static_cast<std::uint32_t>(length)});
                        pos += length;
                    } else {
                        ++pos;
                    }
                }
                break;
            case TextScanState::InTag:
                state = c == '>' ? TextScanState::Text : state;
                ++pos;
                break;
            case TextScanState::InAnchorTag:
                state = c == '>' ? TextScanState::InAnchorContent : state;
                ++pos;
                break;
            case TextScanState::InAnchorContent:
                if (std::size_t close = AnchorCloseLength(text, pos); close > 0) {
                    pos += close;
                    state = TextScanState::Text;
                } else {
                    ++pos;
                }
                break;
        }
    }
}

namespace {

// A cheap fingerprint of a text: its length with its first and last bytes, folded into
// a bit set. An anchor whose fingerprint no heading of the page has can never be reused,
// so the lookup below leaves it out: on a page of few headings only a handful of the
// list's texts are ever hashed.
class Fingerprints {
  public:
    void Add(std::string_view text) { bits_[Key(text)] = true; }
    bool MayHold(std::string_view text) const { return bits_[Key(text)]; }

  private:
    static constexpr std::size_t kBits = std::size_t{1} << 16;
    static std::size_t Key(std::string_view text) {
        if (text.empty()) {
            return 0;
        }
        std::uint32_t key = static_cast<std::uint32_t>(text.size()) * 0x9E3779B1u;
        key ^= static_cast<std::uint32_t>(ByteAt(text, 0)) * 0x85EBCA77u;
        key ^= static_cast<std::uint32_t>(ByteAt(text, text.size() - 1)) * 0xC2B2AE3Du;
        return key >> 16;
    }
    std::vector<bool> bits_ = std::vector<bool>(kBits);
};

// Which anchor a heading text names: the last one in the list with that Text. Sized up
// front for every candidate and every anchor the headings may add, so it never grows.
class TextLookup {
  public:
    TextLookup(const AnchorList& anchors, const Fingerprints& wanted, std::size_t headings)
        : anchors_(anchors) {
        std::vector<std::uint32_t> candidates;
        for (std::size_t i = 0; i < anchors.Count(); ++i) {
            const std::string& text = anchors.At(i).Text;
            if (!text.empty() && wanted.MayHold(text)) {
                candidates.push_back(static_cast<std::uint32_t>(i));
            }
        }
        last_.reserve(candidates.size() + headings);
        for (std::uint32_t index : candidates) {
            Add(index);
        }
    }

    // Later indices replace earlier ones with the same text, so the last one wins. The
    // key views the anchor's own Text, which stays in place while the list holds it.
    void Add(std::size_t index) {
        const std::string& text = anchors_.At(index).Text;
        if (text.empty()) {
            return;  // an anchor without Text never equals a heading
        }
        last_.insert_or_assign(std::string_view(text), static_cast<std::uint32_t>(index));
    }

    // The index, or kEmpty.
    std::uint32_t Last(std::string_view text) const {
        auto found = last_.find(text);
        return found == last_.end() ? kEmpty : found->second;
    }

    static constexpr std::uint32_t kEmpty = 0xFFFFFFFFu;

  private:
    const AnchorList& anchors_;
    HashMap<std::string_view, std::uint32_t> last_;
};

enum class HeadingState {
    RunningText = 0,
    AfterOpen = 1,          // after "<"
    InOtherTag = 2,         // a tag that is no heading
    AfterH = 3,             // after "<H"
    InHeadingStartTag = 4,  // the rest of the heading's start tag
    HeadingContent = 5,
    AfterContentOpen = 6,   // after "<" inside the heading
    InInnerTag = 7,         // a tag within the heading
    AfterContentSlash = 8,  // after "</" inside the heading
    InClosingTag = 9,       // the rest of the closing heading tag
};

bool IsDigit(unsigned char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

AppendTally ScanHeadings(const DocumentBuffer& doc, std::string_view targetPrefix,
                         AnchorList& anchors, HitList& hits) {
    std::string_view text = ScannedText(doc);
    // The page is walked first and its headings resolved afterwards, so the lookup only
    // has to know the texts that a heading of this page may name.
    struct Heading {
        std::size_t Start;
        std::size_t Length;  // the content as written, which the anchor wraps
        std::string Text;    // the same without control bytes
        std::string Target;
    };
    std::vector<Heading> found;
    std::string target(targetPrefix);
    std::size_t headingStart = 0;
    std::size_t headingEnd = 0;
    HeadingState state = HeadingState::RunningText;

    auto record = [&] {
        std::string_view content = text.substr(headingStart, headingEnd - headingStart);
        content = content.substr(0, std::min(content.size(), kMaxField));
        // A heading that spans lines keeps its line breaks on the page, but not in the
        // anchor's Text: a control byte would end the record in the exchange text.
        std::string headingText;
        for (char c : content) {
            if (!IsControl(static_cast<unsigned char>(c))) {
                headingText.push_back(c);
            }
        }
        found.push_back({headingStart, content.size(), std::move(headingText), Cut(target)});
    };

    for (std::size_t pos = 0; pos < text.size(); ++pos) {
        unsigned char c = ByteAt(text, pos);
        switch (state) {
            case HeadingState::RunningText:
                state = c == '<' ? HeadingState::AfterOpen : state;
                break;
            case HeadingState::AfterOpen:
                state = FoldUpper(c) == 'H' ? HeadingState::AfterH : HeadingState::InOtherTag;
                break;
            case HeadingState::InOtherTag:
                state = c == '>' ? HeadingState::RunningText : state;
                break;
            case HeadingState::AfterH:
                state = IsDigit(c) ? HeadingState::InHeadingStartTag : HeadingState::InOtherTag;
                break;
            case HeadingState::InHeadingStartTag:
                if (c == '>') {
                    headingStart = pos + 1;
                    state = HeadingState::HeadingContent;
                }
                break;
            case HeadingState::HeadingContent:
                if (c == '<') {
                    headingEnd = pos;
                    state = HeadingState::AfterContentOpen;
                } else if (target.size() < kMaxField) {
                    target.push_back(IsBlank(c) ? '_' : static_cast<char>(c));
                }
                break;
            case HeadingState::AfterContentOpen:
                state = c == '/' ? HeadingState::AfterContentSlash : HeadingState::InInnerTag;
                break;
            case HeadingState::InInnerTag:
                state = c == '>' ? HeadingState::HeadingContent : state;
                break;
            case HeadingState::AfterContentSlash:
                state = FoldUpper(c) == 'H' ? HeadingState::InClosingTag : HeadingState::InInnerTag;
                break;
            case HeadingState::InClosingTag:
                if (c == '>') {
                    record();
                    target.assign(targetPrefix);
                    state = HeadingState::RunningText;
                }
                break;
        }
    }
    AppendTally result;
    if (found.empty()) {
        return result;
    }
    Fingerprints wanted;
    for (const Heading& heading : found) {
        wanted.Add(heading.Text);
    }
    TextLookup lookup(anchors, wanted, found.size());
    for (Heading& heading : found) {
        std::uint32_t index =
            heading.Text.empty() ? TextLookup::kEmpty : lookup.Last(heading.Text);
        if (index == TextLookup::kEmpty) {
            if (!anchors.Append(Anchor{std::move(heading.Target), std::move(heading.Text)})) {
                ++result.Refused;
                continue;
            }
            index = static_cast<std::uint32_t>(anchors.Count() - 1);
            lookup.Add(index);
            ++result.Added;
        }
        hits.push_back({&anchors.At(index), static_cast<std::uint32_t>(heading.Start),
                        static_cast<std::uint32_t>(heading.Length)});
    }
    return result;
}

}  // namespace tagloom
