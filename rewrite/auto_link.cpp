#include "rewrite/auto_link.h"

#include <algorithm>
#include <string>
#include <vector>

#include "base/bytes.h"
#include "rewrite/raw_elements.h"
#include "rewrite/text_trie.h"

namespace tagloom {

namespace {

// The running text remembered for matching: a Text longer than this never completes.
constexpr std::size_t kRecentTextLength = 255;

// An Aho-Corasick automaton over the Texts that can give a link. Its state stands for the
// longest end of the running text read so far that begins some Text, which is all that the
// last 255 bytes of that text can tell about completed Texts.
class LinkAutomaton {
  public:
    explicit LinkAutomaton(const AnchorList& anchors) : trie_(TextBytes(anchors)) {
        for (std::size_t i = 0; i < anchors.Count(); ++i) {
            const Anchor& anchor = anchors.At(i);
            if (!Links(anchor)) {
                continue;
            }
            std::uint32_t node = trie_.Insert(anchor.Text);
            group_.resize(trie_.NodeCount(), kNoGroup);
            if (group_[node] == kNoGroup) {
                group_[node] = static_cast<std::uint32_t>(groups_.size());
                groups_.emplace_back();
            }
            groups_[group_[node]].push_back(static_cast<std::uint32_t>(i));
        }
        group_.resize(trie_.NodeCount(), kNoGroup);
        Link();
    }

    std::uint32_t Step(std::uint32_t node, unsigned char byte) const {
        for (;;) {
            std::uint32_t next = trie_.Child(node, byte);
            if (next != TextTrie::kNone) {
                return next;
            }
            if (node == TextTrie::kRoot) {
                return node;
            }
            node = fail_[node];
        }
    }

    bool Completes(std::uint32_t node) const {
        return group_[node] != kNoGroup || more_[node] != TextTrie::kNone;
    }

    // Calls `use` with the index of every anchor whose Text ends at `node`, in list order.
    template <class Use>
    void ForEachCompleted(std::uint32_t node, Use use) {
        std::uint32_t first = group_[node] != kNoGroup ? node : more_[node];
        if (first == TextTrie::kNone) {
            return;
        }
        if (more_[first] == TextTrie::kNone) {
            for (std::uint32_t index : groups_[group_[first]]) {
                use(index);
            }
            return;
        }
        // Texts of several lengths end here: merge them back into list order.
        merged_.clear();
        for (std::uint32_t at = first; at != TextTrie::kNone; at = more_[at]) {
            const std::vector<std::uint32_t>& group = groups_[group_[at]];
            merged_.insert(merged_.end(), group.begin(), group.end());
        }
        std::sort(merged_.begin(), merged_.end());
        for (std::uint32_t index : merged_) {
            use(index);
        }
    }

  private:
    static constexpr std::uint32_t kNoGroup = 0xFFFFFFFFu;

    static bool Links(const Anchor& anchor) {
        return !anchor.Target.empty() && !anchor.Text.empty() &&
               anchor.Text.size() <= kRecentTextLength;
    }

    static std::size_t TextBytes(const AnchorList& anchors) {
        std::size_t bytes = 0;
        for (std::size_t i = 0; i < anchors.Count(); ++i) {
            bytes += Links(anchors.At(i)) ? anchors.At(i).Text.size() : 0;
        }
        return bytes;
    }

    // Failure links, and for each node the nearest shorter end that completes a Text.
    void Link() {
        std::size_t count = trie_.NodeCount();
        std::vector<std::uint32_t> order;
        order.reserve(count);
        std::vector<std::uint32_t> perDepth(kRecentTextLength + 2, 0);
        for (std::uint32_t n = 0; n < count; ++n) {
            ++perDepth[trie_.Depth(n) + 1];
        }
        for (std::size_t d = 1; d < perDepth.size(); ++d) {
            perDepth[d] += perDepth[d - 1];
        }
        order.resize(count);
        for (std::uint32_t n = 0; n < count; ++n) {
            order[perDepth[trie_.Depth(n)]++] = n;
        }
        fail_.assign(count, TextTrie::kRoot);
        more_.assign(count, TextTrie::kNone);
        for (std::uint32_t n : order) {
            std::uint32_t parent = trie_.Parent(n);
            if (n == TextTrie::kRoot || parent == TextTrie::kRoot) {
                continue;
            }
            std::uint32_t fail = Step(fail_[parent], trie_.Label(n));
            fail_[n] = fail;
            more_[n] = group_[fail] != kNoGroup ? fail : more_[fail];
        }
    }

    TextTrie trie_;
    std::vector<std::uint32_t> group_;
    std::vector<std::vector<std::uint32_t>> groups_;
    std::vector<std::uint32_t> fail_;
    std::vector<std::uint32_t> more_;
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

}  // namespace

std::uint64_t AutoLink(const DocumentBuffer& doc, const AnchorList& anchors,
                       std::string_view targetPrefix, std::string_view linkText, Sink& out) {
    LinkAutomaton automaton(anchors);
    std::string_view bytes = doc.View();
    std::string currentTarget;
    // Where Texts completed while their links wait. The target to leave out cannot change
    // before they are written, so the anchors are picked when the links are written.
    std::vector<std::uint32_t> pending;
    std::uint32_t recent = TextTrie::kRoot;
    std::uint64_t linksAdded = 0;
    std::size_t copied = 0;  // document bytes already written
    LinkState state = LinkState::RunningText;

    auto read = [&](unsigned char c) {
        recent = automaton.Step(recent, c);
        if (automaton.Completes(recent)) {
            pending.push_back(recent);
        }
    };
    auto flush = [&](std::size_t pos) {
        if (pending.empty()) {
            return;
        }
        out.Write(bytes.substr(copied, pos + 1 - copied));
        copied = pos + 1;
        for (std::uint32_t node : pending) {
            automaton.ForEachCompleted(node, [&](std::uint32_t index) {
                const Anchor& anchor = anchors.At(index);
                if (anchor.Target == currentTarget) {
                    return;
                }
                out.Write("\r\n<A HREF=\"");
                out.Write(anchor.Target);
                out.Write("\">");
                out.Write(linkText);
                out.Write("</A>\r\n");
                ++linksAdded;
            });
        }
        pending.clear();
    };

    // A title, script, style or text area is copied as one tag: nothing in it is read,
    // so no link is written into it. Leaves `pos` on its last byte.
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
                    read(c);
                    flush(pos);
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
                    currentTarget = Cut(std::string(targetPrefix) + currentTarget);
                    state = LinkState::InAnchorStartTag;
                } else if (currentTarget.size() < kMaxField) {
                    currentTarget.push_back(static_cast<char>(upper));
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
                    read(c);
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
                    flush(pos);
                    currentTarget.clear();
                    state = LinkState::RunningText;
                }
                break;
        }
    }
    out.Write(bytes.substr(copied));
    return linksAdded;
}

}  // namespace tagloom
