#include "rewrite/placement_scan.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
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

    bool Empty() const { return automaton_.Empty(); }

    // The winning anchor at `pos`, or null; `length` gets its text's length. `pos` never
    // goes back from one call to the next.
    const AnchorRecord* Match(std::size_t pos, std::size_t& length) {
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
            const AnchorRecord& anchor = anchors.At(i);
            if (!anchor.Text().empty() && anchor.Text().size() <= text.size() &&
                filter.MayOccur(anchor.Text())) {
                texts.Add(anchor.Text());
                anchors_.push_back(&anchor);
                reach_ = std::max(reach_, anchor.Text().size());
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
    std::vector<const AnchorRecord*> anchors_;  // by number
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
    // Hits never overlap, so a page holds at most one a byte: room for them all at once
    // (up to a megabyte of room; past that the list grows) costs only the pages the hits
    // fill, where growing would copy them again and again.
    if (!matches.Empty()) {
        hits.reserve(hits.size() + std::min<std::size_t>(text.size(), 65536));
    }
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
                    if (const AnchorRecord* found = matches.Match(pos, length)) {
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

bool IsDigit(unsigned char c) {
    return c >= '0' && c <= '9';
}

// A heading found on the page: the content between its start tag and the "<" of its end
// tag, and the runs of that content that lie outside inner tags, which make its Target.
struct HeadingSpan {
    std::uint32_t Start;
    std::uint32_t End;
    std::uint32_t FirstRun;
    std::uint32_t RunEnd;
};

struct Run {
    std::uint32_t Start;
    std::uint32_t End;
};

// Finds every complete heading: "<H" and a digit, up to the ">" of the next tag that begins
// "</H". A tag always takes the byte after its "<" (and the one after "</") before it
// looks for its ">", so "<>" does not end the tag it opens. The scan jumps from one "<" or
// ">" to the next; a heading open at the end of the text is not recorded.
class HeadingFinder {
  public:
    HeadingFinder(std::string_view text, std::vector<HeadingSpan>& headings, std::vector<Run>& runs)
        : text_(text), headings_(headings), runs_(runs) {}

    void FindAll() {
        std::size_t pos = 0;
        while ((pos = Find('<', pos)) != kNone) {
            if (pos + 2 < text_.size() && FoldUpper(ByteAt(text_, pos + 1)) == 'H' &&
                IsDigit(ByteAt(text_, pos + 2))) {
                pos = Heading(pos + 3);
            } else {
                // Any other tag: the byte after "<" (and after "<H" the next one too) is
                // taken before its ">" is looked for.
                bool h = pos + 1 < text_.size() && FoldUpper(ByteAt(text_, pos + 1)) == 'H';
                pos = After('>', pos + (h ? 3 : 2));
            }
        }
    }

  private:
    static constexpr std::size_t kNone = std::string_view::npos;

    std::size_t Find(char c, std::size_t from) const {
        if (from >= text_.size()) {
            return kNone;
        }
        const void* at = std::memchr(text_.data() + from, c, text_.size() - from);
        return at == nullptr ? kNone : static_cast<const char*>(at) - text_.data();
    }

    // Just past the next `c` from `from`, or kNone.
    std::size_t After(char c, std::size_t from) const {
        std::size_t at = Find(c, from);
        return at == kNone ? kNone : at + 1;
    }

    // The heading whose start tag goes on at `from`: returns where the running text goes
    // on behind its end tag, or kNone.
    std::size_t Heading(std::size_t from) {
        std::size_t start = After('>', from);
        if (start == kNone) {
            return kNone;
        }
        std::size_t firstRun = runs_.size();
        std::size_t cursor = start;
        while (true) {
            std::size_t lt = Find('<', cursor);
            if (lt == kNone || lt + 1 >= text_.size()) {
                return kNone;
            }
            if (lt > cursor) {
                runs_.push_back(
                    {static_cast<std::uint32_t>(cursor), static_cast<std::uint32_t>(lt)});
            }
            std::size_t tag = lt + 2;
            if (text_[lt + 1] == '/') {
                if (lt + 2 >= text_.size()) {
                    return kNone;
                }
                if (FoldUpper(ByteAt(text_, lt + 2)) == 'H') {
                    std::size_t next = After('>', lt + 3);
                    if (next != kNone) {
                        headings_.push_back({static_cast<std::uint32_t>(start),
                                             static_cast<std::uint32_t>(lt),
                                             static_cast<std::uint32_t>(firstRun),
                                             static_cast<std::uint32_t>(runs_.size())});
                    }
                    return next;
                }
                tag = lt + 3;
            }
            cursor = After('>', tag);  // an inner tag
            if (cursor == kNone) {
                return kNone;
            }
        }
    }

    std::string_view text_;
    std::vector<HeadingSpan>& headings_;
    std::vector<Run>& runs_;
};

// A text with a hash of its length and its first and last bytes (all of them up to 16
// bytes). The hash is computed once per text: it picks the filter's bit and the table's
// place alike.
struct HashedText {
    std::string_view Text;
    std::uint64_t Hash;

    explicit HashedText(std::string_view text) : Text(text), Hash(HashOf(text)) {}

    bool operator==(const HashedText& other) const { return Text == other.Text; }

  private:
    template <class Word>
    static std::uint64_t Load(const char* p) {
        Word w;
        std::memcpy(&w, p, sizeof w);
        return w;
    }

    static std::uint64_t HashOf(std::string_view text) {
        const char* p = text.data();
        std::size_t n = text.size();
        std::uint64_t head = 0;
        std::uint64_t tail = 0;
        if (n >= 8) {
            head = Load<std::uint64_t>(p);
            tail = Load<std::uint64_t>(p + n - 8);
        } else if (n >= 4) {
            head = Load<std::uint32_t>(p);
            tail = Load<std::uint32_t>(p + n - 4);
        } else if (n > 0) {
            head = ByteAt(text, 0) | ByteAt(text, n / 2) << 8 | ByteAt(text, n - 1) << 16;
        }
        std::uint64_t h = (head ^ 0x9E3779B97F4A7C15u) * 0xBF58476D1CE4E5B9u;
        h ^= (tail + n) * 0x94D049BB133111EBu;
        h ^= h >> 31;
        return h * 0xD6E8FEB86659FD93u;
    }
};

struct HashedTextHash {
    using is_avalanching = void;  // the hash is mixed already: the table uses it as it is
    std::size_t operator()(const HashedText& text) const { return text.Hash; }
};

// One bit for each hash of a heading text: most of the list's texts name no heading of the
// page, and the bit turns them away without a lookup.
class TextFilter {
  public:
    void Add(const HashedText& text) {
        std::size_t bit = Bit(text);
        words_[bit / 64] |= std::uint64_t{1} << (bit % 64);
    }
    bool MayHold(const HashedText& text) const {
        std::size_t bit = Bit(text);
        return ((words_[bit / 64] >> (bit % 64)) & 1) != 0;
    }

  private:
    static constexpr int kLogBits = 16;
    static std::size_t Bit(const HashedText& text) { return text.Hash >> (64 - kLogBits); }
    std::vector<std::uint64_t> words_ =
        std::vector<std::uint64_t>((std::size_t{1} << kLogBits) / 64);
};

// A heading's Text: its content as written, cut at 255 bytes, without control bytes. Most
// headings have none and view the page itself; the others are copied into `stripped`,
// which was reserved for all of them and so never moves.
std::string_view HeadingText(std::string_view content, std::string& stripped) {
    content = content.substr(0, std::min(content.size(), kMaxField));
    auto control = [](char c) { return IsControl(static_cast<unsigned char>(c)); };
    if (std::none_of(content.begin(), content.end(), control)) {
        return content;
    }
    std::size_t from = stripped.size();
    std::copy_if(content.begin(), content.end(), std::back_inserter(stripped),
                 [&](char c) { return !control(c); });
    return std::string_view(stripped).substr(from);
}

// A new anchor's Target: the prefix and the heading's runs outside inner tags with their
// blanks made "_", cut at 255 bytes.
std::string HeadingTarget(std::string_view text, std::string_view prefix, const Run* run,
                          const Run* end) {
    std::string target = Cut(prefix);
    for (; run != end && target.size() < kMaxField; ++run) {
        std::string_view piece = text.substr(run->Start, run->End - run->Start);
        target += BlankToUnderscore(piece.substr(0, kMaxField - target.size()));
    }
    return target;
}

}  // namespace

AppendTally ScanHeadings(const DocumentBuffer& doc, std::string_view targetPrefix,
                         AnchorList& anchors, HitList& hits) {
    std::string_view text = ScannedText(doc);
    std::vector<HeadingSpan> headings;
    std::vector<Run> runs;
    HeadingFinder(text, headings, runs).FindAll();
    AppendTally result;
    if (headings.empty()) {
        return result;
    }

    // Every distinct Text of the page gets a slot; the anchor list is then read once, and
    // each slot ends up with the last anchor of its Text.
    constexpr std::uint32_t kEmpty = 0xFFFFFFFFu;
    std::size_t contentBytes = 0;
    for (const HeadingSpan& heading : headings) {
        contentBytes += std::min<std::size_t>(heading.End - heading.Start, kMaxField);
    }
    std::string stripped;
    stripped.reserve(contentBytes);
    std::vector<std::string_view> texts;
    std::vector<std::uint32_t> slots;  // by heading: its Text's slot; kEmpty for no Text
    texts.reserve(headings.size());
    slots.reserve(headings.size());
    HashMap<HashedText, std::uint32_t, HashedTextHash> slotOf;
    slotOf.reserve(headings.size());
    TextFilter filter;
    for (const HeadingSpan& heading : headings) {
        std::string_view headingText =
            HeadingText(text.substr(heading.Start, heading.End - heading.Start), stripped);
        texts.push_back(headingText);
        if (headingText.empty()) {
            slots.push_back(kEmpty);  // an empty Text never equals an anchor's
            continue;
        }
        HashedText key(headingText);
        auto [place, added] = slotOf.try_emplace(key, static_cast<std::uint32_t>(slotOf.size()));
        if (added) {
            filter.Add(key);
        }
        slots.push_back(place->second);
    }
    std::vector<std::uint32_t> last(slotOf.size(), kEmpty);
    for (std::size_t i = 0; i < anchors.Count(); ++i) {
        std::string_view anchorText = anchors.At(i).Text();
        if (anchorText.empty()) {
            continue;
        }
        HashedText key(anchorText);
        if (!filter.MayHold(key)) {
            continue;
        }
        if (auto found = slotOf.find(key); found != slotOf.end()) {
            last[found->second] = static_cast<std::uint32_t>(i);
        }
    }

    hits.reserve(hits.size() + headings.size());
    for (std::size_t h = 0; h < headings.size(); ++h) {
        const HeadingSpan& heading = headings[h];
        std::uint32_t slot = slots[h];
        std::uint32_t index = slot == kEmpty ? kEmpty : last[slot];
        if (index == kEmpty) {
            // A full list refuses the anchor: it is not even made.
            if (anchors.Full() ||
                !anchors.Append(
                    Anchor{HeadingTarget(text, targetPrefix, runs.data() + heading.FirstRun,
                                         runs.data() + heading.RunEnd),
                           texts[h]})) {
                ++result.Refused;
                continue;
            }
            index = static_cast<std::uint32_t>(anchors.Count() - 1);
            if (slot != kEmpty) {
                last[slot] = index;
            }
            ++result.Added;
        }
        std::uint32_t written = std::min<std::uint32_t>(heading.End - heading.Start, kMaxField);
        hits.push_back({&anchors.At(index), heading.Start, written});
    }
    return result;
}

}  // namespace tagloom
