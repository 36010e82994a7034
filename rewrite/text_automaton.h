#pragma once
// An Aho-Corasick automaton over the texts of many anchors. It is built at once from the
// texts in sorted order, level by level, so the children of a node lie side by side (their
// labels in one run of bytes) and a node needs no table of its own; the first levels, while
// they are few beside the rest, get a full row of 256 transitions: nearly every step
// passes them.

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace tagloom {

class TextAutomaton {
  public:
    static constexpr std::uint32_t kNone = 0xFFFFFFFFu;
    static constexpr std::uint32_t kRoot = 0;

    struct Text {
        std::string_view Bytes;  // not empty
        std::uint32_t Index;     // the caller's number for it
    };

    explicit TextAutomaton(std::vector<Text> texts);

    bool Empty() const { return nodes_.size() == 2; }

    // The state after `byte`: the longest end of what was read that begins some text.
    std::uint32_t Step(std::uint32_t node, unsigned char byte) const {
        for (;;) {
            if (node < denseRows_) {
                return dense_[node * 256 + byte];
            }
            std::uint32_t next = Child(node, byte);
            if (next != kNone) {
                return next;
            }
            node = nodes_[node].Fail;
        }
    }

    // The numbers of the texts that `node` spells, ascending; empty for most nodes.
    std::span<const std::uint32_t> Ends(std::uint32_t node) const {
        std::uint32_t group = nodes_[node].Group;
        if (group == kNone) {
            return {};
        }
        return {indices_.data() + groups_[group], indices_.data() + groups_[group + 1]};
    }
    bool IsEnd(std::uint32_t node) const { return nodes_[node].Group != kNone; }
    // Whether some text ends where `node` does: it IsEnd or has a ShorterEnd.
    bool Completes(std::uint32_t node) const { return nodes_[node].Completes; }
    // The length of the text that `node` spells, for a node that IsEnd.
    std::size_t EndLength(std::uint32_t node) const { return lengths_[nodes_[node].Group]; }
    // The nearest shorter end of `node`'s text that IsEnd, or kNone.
    std::uint32_t ShorterEnd(std::uint32_t node) const { return more_[node]; }

  private:
    std::uint32_t Child(std::uint32_t node, unsigned char byte) const;
    void Build(std::vector<Text> texts);
    void Link();

    // What a step needs of a node, together: a step looks through the children of a node
    // side by side, and the child it takes is then at hand for the next step.
    struct Node {
        std::uint32_t First = 0;      // its first child; the next node's tells where they end
        std::uint32_t Fail = kRoot;   // the longest proper end of its text that is a node
        std::uint32_t Group = kNone;  // kNone, or its texts in groups_
        unsigned char Label = 0;      // the byte that leads to it
        bool Completes = false;
        // Its children's first and last labels: most steps that find no child, or the
        // first or last, need not reach the children, which lie far off in the next level.
        unsigned char FirstLabel = 0;
        unsigned char LastLabel = 0;
    };
    std::vector<Node> nodes_;          // one more at the end, for the last one's children
    std::vector<std::uint32_t> more_;  // by node: ShorterEnd
    std::vector<std::uint32_t> groups_;      // where each group starts in indices_; one more
    std::vector<std::uint32_t> lengths_;     // by group
    std::vector<std::uint32_t> indices_;     // the texts' numbers, group by group
    std::vector<std::uint32_t> dense_;       // the full rows of the first nodes
    std::uint32_t denseRows_ = 0;
};

}  // namespace tagloom
