#include "rewrite/text_automaton.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace tagloom {

namespace {

// A text with its first eight bytes as one number, so that sorting mostly compares numbers.
struct SortEntry {
    std::uint64_t Key;
    std::string_view Bytes;
    std::uint32_t Index;

    unsigned char At(std::size_t depth) const {
        return depth < 8 ? static_cast<unsigned char>(Key >> (56 - 8 * depth))
                         : static_cast<unsigned char>(Bytes[depth]);
    }
};

std::uint64_t KeyOf(std::string_view bytes) {
    std::uint64_t key = 0;
    for (std::size_t i = 0; i < 8; ++i) {
        key = key << 8 | (i < bytes.size() ? static_cast<unsigned char>(bytes[i]) : 0u);
    }
    return key;
}

// Same text: the lower number first.
bool Before(const SortEntry& a, const SortEntry& b) {
    if (a.Key != b.Key) {
        return a.Key < b.Key;
    }
    if (int c = a.Bytes.compare(b.Bytes); c != 0) {
        return c < 0;
    }
    return a.Index < b.Index;
}

}  // namespace

TextAutomaton::TextAutomaton(std::vector<Text> texts) {
    Build(std::move(texts));
    Link();
}

void TextAutomaton::Build(std::vector<Text> texts) {
    std::vector<SortEntry> sorted;
    sorted.reserve(texts.size());
    for (const Text& text : texts) {
        sorted.push_back({KeyOf(text.Bytes), text.Bytes, text.Index});
    }
    std::vector<Text>().swap(texts);
    std::sort(sorted.begin(), sorted.end(), Before);
    // The walks below read the texts level by level in sorted order: copied side by side in
    // that order, each level is one pass from front to back.
    std::size_t bytes = 0;
    for (const SortEntry& entry : sorted) {
        bytes += entry.Bytes.size();
    }
    std::string copy;
    copy.reserve(bytes);
    for (SortEntry& entry : sorted) {
        if (entry.Bytes.size() > 8) {
            std::string_view kept(copy.data() + copy.size(), entry.Bytes.size());
            copy.append(entry.Bytes);
            entry.Bytes = kept;
        }
    }

    // Level by level: a node covers the sorted texts [From, To), which all begin with the
    // node's depth bytes; those exactly that long end at it and come first.
    struct Span {
        std::uint32_t From;
        std::uint32_t To;
    };
    // Every byte of a text makes at most one node.
    std::size_t most = bytes + 1;
    std::vector<Span> spans;
    spans.reserve(most);
    nodes_.reserve(most + 1);
    spans.push_back({0, static_cast<std::uint32_t>(sorted.size())});
    nodes_.emplace_back();
    groups_.push_back(0);
    indices_.reserve(sorted.size());
    std::size_t depth = 0;
    std::uint32_t levelEnd = 1;  // the first node of the next level
    for (std::uint32_t node = 0; node < spans.size(); ++node) {
        if (node == levelEnd) {
            ++depth;
            levelEnd = static_cast<std::uint32_t>(spans.size());
        }
        const Span span = spans[node];
        std::uint32_t at = span.From;
        while (at < span.To && sorted[at].Bytes.size() == depth) {
            indices_.push_back(sorted[at++].Index);
        }
        Node& made = nodes_[node];
        made.First = static_cast<std::uint32_t>(spans.size());
        if (at > span.From) {
            made.Group = static_cast<std::uint32_t>(lengths_.size());
            lengths_.push_back(static_cast<std::uint32_t>(depth));
            groups_.push_back(static_cast<std::uint32_t>(indices_.size()));
        }
        while (at < span.To) {
            unsigned char byte = sorted[at].At(depth);
            std::uint32_t end = at + 1;
            while (end < span.To && sorted[end].At(depth) == byte) {
                ++end;
            }
            spans.push_back({at, end});
            nodes_.emplace_back().Label = byte;
            at = end;
        }
        if (nodes_[node].First != spans.size()) {
            nodes_[node].FirstLabel = nodes_[nodes_[node].First].Label;
            nodes_[node].LastLabel = nodes_.back().Label;
        }
    }
    nodes_.emplace_back().First = static_cast<std::uint32_t>(spans.size());
}

std::uint32_t TextAutomaton::Child(std::uint32_t node, unsigned char byte) const {
    const Node& parent = nodes_[node];
    std::uint32_t from = parent.First;
    std::uint32_t to = nodes_[node + 1].First;
    if (from == to || byte < parent.FirstLabel || byte > parent.LastLabel) {
        return kNone;
    }
    if (byte == parent.FirstLabel) {
        return from;
    }
    if (byte == parent.LastLabel) {
        return to - 1;
    }
    // Labels rise from child to child: halve a long run, then walk.
    while (to - from > 8) {
        std::uint32_t middle = from + (to - from) / 2;
        if (nodes_[middle].Label < byte) {
            from = middle + 1;
        } else {
            to = middle + 1;
        }
    }
    for (; from != to && nodes_[from].Label <= byte; ++from) {
        if (nodes_[from].Label == byte) {
            return from;
        }
    }
    return kNone;
}

void TextAutomaton::Link() {
    const std::uint32_t count = static_cast<std::uint32_t>(nodes_.size() - 1);
    // The root's level, its children's, and further whole levels while there is at most
    // one row for every 64 nodes (so the rows take no more room than the nodes): every
    // byte has a transition there, so a step from them, and the failure chain of a
    // deeper node, ends in one look-up.
    denseRows_ = nodes_[1].First;
    for (;;) {
        std::uint32_t levelEnd = nodes_[denseRows_].First;
        if (levelEnd == denseRows_ || levelEnd > count / 64) {
            break;
        }
        denseRows_ = levelEnd;
    }
    more_.assign(count, kNone);
    dense_.assign(std::size_t{denseRows_} * 256, kRoot);
    // Nodes are numbered level by level, so a node's failure is known before its children's,
    // and its row is its failure's row with its own children put in.
    for (std::uint32_t node = 0; node < count; ++node) {
        const std::uint32_t fail = nodes_[node].Fail;
        for (std::uint32_t child = nodes_[node].First; child < nodes_[node + 1].First; ++child) {
            if (node != kRoot) {
                std::uint32_t childFail = Step(fail, nodes_[child].Label);
                nodes_[child].Fail = childFail;
                more_[child] = IsEnd(childFail) ? childFail : more_[childFail];
            }
        }
        if (node < denseRows_) {
            std::uint32_t* row = dense_.data() + std::size_t{node} * 256;
            if (node != kRoot) {
                std::memcpy(row, dense_.data() + std::size_t{fail} * 256, 256 * sizeof *row);
            }
            for (std::uint32_t child = nodes_[node].First; child < nodes_[node + 1].First;
                 ++child) {
                row[nodes_[child].Label] = child;
            }
        }
        nodes_[node].Completes = IsEnd(node) || more_[node] != kNone;
    }
}

}  // namespace tagloom
