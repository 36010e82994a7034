#pragma once
// An Aho-Corasick automaton over the texts of many anchors, laid out for a walk that reads
// little memory.
//
// A node is one record of eight bytes. The children of a node lie side by side in one
// block, labels rising; the first levels are numbered level by level and get a full row
// of transitions, since nearly every step passes them. Below them the blocks are placed in
// the order a depth-first walk meets their parents, so the tail of a text, mostly a chain
// of single children, lies in one or two cache lines. Rows are indexed by byte class:
// the bytes that occur in no text share class 0, and a step on one of them goes straight
// back to the root.

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace tagloom {

class TextAutomaton {
  public:
    static constexpr std::uint32_t kNone = 0xFFFFFFFFu;
    static constexpr std::uint32_t kRoot = 0;
    // The texts may hold this many bytes in all (a full anchor list holds under half).
    static constexpr std::size_t kMaxBytes = (std::size_t{1} << 23) - 2;

    struct Text {
        std::string_view Bytes;  // not empty
        std::uint32_t Index;     // the caller's number for it
    };

    // Throws std::length_error for texts of more than kMaxBytes in all.
    explicit TextAutomaton(std::span<const Text> texts);

    bool Empty() const { return nodes_.size() == 1; }

    // The state after `byte`: the longest end of what was read that begins some text.
    std::uint32_t Step(std::uint32_t node, unsigned char byte) const {
        const std::uint32_t cls = classes_[byte];
        if (cls == 0) {
            return kRoot;
        }
        for (;;) {
            if (node < denseRows_) {
                return rows_[std::size_t{node} * classCount_ + cls];
            }
            const Node& at = nodes_[node];
            if (std::uint32_t first = at.First(); first != 0) {
                if (at.ChildCount() == 1) {
                    if (nodes_[first].Label() == byte) {
                        return first;
                    }
                } else if (std::uint32_t child = FindChild(first, at.ChildCount(), byte);
                           child != kNone) {
                    return child;
                }
            }
            node = at.Fail();
        }
    }

    // Whether some text ends where `node` does: it IsEnd or has a ShorterEnd.
    bool Completes(std::uint32_t node) const { return nodes_[node].Completes(); }
    bool IsEnd(std::uint32_t node) const { return nodes_[node].IsEnd(); }
    // The numbers of the texts that `node` spells, ascending; empty unless it IsEnd.
    std::span<const std::uint32_t> Ends(std::uint32_t node) const {
        if (!IsEnd(node)) {
            return {};
        }
        std::uint32_t group = EndRank(node);
        return {indices_.data() + groups_[group], indices_.data() + groups_[group + 1]};
    }
    // The length of the text that `node` spells, for a node that IsEnd.
    std::size_t EndLength(std::uint32_t node) const { return lengths_[EndRank(node)]; }
    // The nearest shorter end of `node`'s text that IsEnd, or kNone.
    std::uint32_t ShorterEnd(std::uint32_t node) const {
        for (std::uint32_t at = nodes_[node].Fail(); Completes(at); at = nodes_[at].Fail()) {
            if (IsEnd(at)) {
                return at;
            }
        }
        return kNone;
    }

  private:
    // Link: the failure (the longest proper end of the node's text that is a node) in
    // bits 0-22, Completes in bit 23, the label (the byte that leads to it) above.
    // Kids: the first child in bits 0-22 (0 for none: the root is no one's child), IsEnd in
    // bit 23, the number of children less one above.
    struct Node {
        std::uint32_t Link = 0;
        std::uint32_t Kids = 0;

        static constexpr std::uint32_t kIdMask = (1u << 23) - 1;
        static constexpr std::uint32_t kFlag = 1u << 23;

        std::uint32_t Fail() const { return Link & kIdMask; }
        bool Completes() const { return (Link & kFlag) != 0; }
        unsigned char Label() const { return static_cast<unsigned char>(Link >> 24); }
        std::uint32_t First() const { return Kids & kIdMask; }
        bool IsEnd() const { return (Kids & kFlag) != 0; }
        std::uint32_t ChildCount() const { return (Kids >> 24) + 1; }
    };

    // For each 64 nodes, which of them IsEnd and how many before them do: a node's rank
    // among the ends numbers its group.
    struct EndWord {
        std::uint64_t Bits = 0;
        std::uint64_t Before = 0;
    };

    std::uint32_t FindChild(std::uint32_t first, std::uint32_t count, unsigned char byte) const;
    std::uint32_t EndRank(std::uint32_t node) const {
        const EndWord& word = ends_[node >> 6];
        std::uint64_t below = word.Bits & ((std::uint64_t{1} << (node & 63)) - 1);
        return static_cast<std::uint32_t>(word.Before) +
               static_cast<std::uint32_t>(__builtin_popcountll(below));
    }

    void Build(std::span<const Text> texts);
    void Link(const std::vector<std::uint32_t>& deepOrder);

    std::vector<Node> nodes_;
    std::vector<std::uint32_t> rows_;    // the full rows of the first nodes, classCount_ each
    std::uint32_t denseRows_ = 1;
    std::uint32_t classCount_ = 1;
    unsigned char classes_[256] = {};  // by byte
    std::vector<EndWord> ends_;
    std::vector<std::uint32_t> groups_;   // by end rank: where its texts start in indices_
    std::vector<std::uint32_t> lengths_;  // by end rank
    std::vector<std::uint32_t> indices_;  // the texts' numbers, group by group
};

}  // namespace tagloom
