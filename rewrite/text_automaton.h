#pragma once
// An Aho-Corasick automaton over the texts of many anchors, laid out for a walk that reads
// little memory.
//
// A node is one record of eight bytes. The first levels are numbered level by level and
// get a full row of transitions, since nearly every step passes them. Each node of the
// level below comes with its subtree, in which the children of a node lie side by side in
// one block, labels rising, placed where a depth-first walk meets their parent: the tail
// of a text, mostly a chain of single children, lies in one or two cache lines. Rows are
// indexed by byte class: the bytes that occur in no text share class 0, and a step on one
// of them goes straight back to the root.

#include <bit>
#include <cstdint>
#include <memory>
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

    // The texts an automaton is made over, each copied as it is added. A text's number is
    // how many were added before it; an empty text takes a number but never ends anywhere.
    class Texts {
      public:
        // Room for `expected` texts.
        explicit Texts(std::size_t expected);
        // Throws std::length_error past kMaxBytes bytes in all, or 2^31 texts.
        void Add(std::string_view text);

      private:
        friend class TextAutomaton;
        // The first eight bytes as one number, which most comparisons need alone; where
        // the bytes start in the pool, how many there are, the text's number. Once
        // sorted, Shared tells how many leading bytes a text shares with the distinct one
        // before it, with kGoesOn when the next distinct text goes on from it, or is
        // kEqual for a text equal to the one before; once placed, a distinct text's Key is
        // the node where it ends.
        static constexpr std::uint32_t kEqual = 0xFFFFFFFFu;
        static constexpr std::uint32_t kGoesOn = 1u << 31;
        struct Entry {
            std::uint64_t Key;
            std::uint32_t Start;
            std::uint32_t Size;
            std::uint32_t Number;
            std::uint32_t Shared;
        };
        // The bytes of the texts one after the other, in room for poolRoom_: copied straight
        // in, where a vector would check and move each range it inserts.
        std::unique_ptr<unsigned char[]> pool_;
        std::size_t poolSize_ = 0;
        std::size_t poolRoom_ = 0;
        std::vector<Entry> entries_;
        std::uint32_t count_ = 0;  // texts added, empty ones too
        std::uint32_t longest_ = 0;
    };

    explicit TextAutomaton(Texts texts);

    bool Empty() const { return nodeCount_ == 1; }

    // A state is a node's number with kCompletes set when some text ends there (the node
    // IsEnd or has a ShorterEnd), so the walk need not look at the node to know. The
    // functions below take a state or a plain node number alike.
    static constexpr std::uint32_t kCompletes = 1u << 31;

    // The state after `byte`: the longest end of what was read that begins some text.
    std::uint32_t Step(std::uint32_t state, unsigned char byte) const {
        const std::uint32_t cls = classes_[byte];
        if (cls == 0) {
            return kRoot;
        }
        std::uint32_t node = state & Node::kIdMask;
        for (;;) {
            if (node < denseRows_) {
                return rows_[std::size_t{node} * classCount_ + cls];
            }
            const Node& at = nodes_[node];
            if (std::uint32_t first = at.First(); first != 0) {
                if (at.ChildCount() == 1) {
                    if (nodes_[first].Label() == byte) {
                        return StateOf(first);
                    }
                } else if (std::uint32_t child = FindChild(first, at.ChildCount(), byte);
                           child != kNone) {
                    return StateOf(child);
                }
            }
            node = at.Fail();
        }
    }

    static bool Completes(std::uint32_t state) { return (state & kCompletes) != 0; }
    bool IsEnd(std::uint32_t state) const { return nodes_[state & Node::kIdMask].IsEnd(); }
    // The numbers of the texts that the state's node spells, ascending; empty unless it
    // IsEnd.
    std::span<const std::uint32_t> Ends(std::uint32_t state) const {
        if (!IsEnd(state)) {
            return {};
        }
        const Group& group = groups_[EndRank(state & Node::kIdMask)];
        if ((group.Numbers & kMany) == 0) {
            return {&group.Numbers, 1};
        }
        const std::uint32_t* many = many_.data() + (group.Numbers & ~kMany);
        return {many + 1, many[0]};
    }
    // The length of the text that the state's node spells, when it IsEnd.
    std::size_t EndLength(std::uint32_t state) const {
        return groups_[EndRank(state & Node::kIdMask)].Length;
    }
    // The node of the nearest shorter end of the state's text that IsEnd, or kNone.
    std::uint32_t ShorterEnd(std::uint32_t state) const {
        for (Node at = nodes_[state & Node::kIdMask]; at.HasShorterEnd();) {
            std::uint32_t fail = at.Fail();
            at = nodes_[fail];
            if (at.IsEnd()) {
                return fail;
            }
        }
        return kNone;
    }

  private:
    // Link: the failure (the longest proper end of the node's text that is a node) in
    // bits 0-22, in bit 23 whether it has a ShorterEnd, the label (the byte that leads to
    // it) above.
    // Kids: the first child in bits 0-22 (0 for none: the root is no one's child), IsEnd in
    // bit 23, the number of children less one above.
    struct Node {
        std::uint32_t Link;
        std::uint32_t Kids;

        static constexpr std::uint32_t kIdMask = (1u << 23) - 1;
        static constexpr std::uint32_t kFlag = 1u << 23;

        std::uint32_t Fail() const { return Link & kIdMask; }
        bool HasShorterEnd() const { return (Link & kFlag) != 0; }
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
    // The texts that end at one node: the one number itself, or with kMany where the count
    // and the numbers lie in many_.
    static constexpr std::uint32_t kMany = 1u << 31;
    struct Group {
        std::uint32_t Numbers;
        std::uint32_t Length;
    };

    std::uint32_t FindChild(std::uint32_t first, std::uint32_t count, unsigned char byte) const;
    std::uint32_t StateOf(std::uint32_t node) const {
        const Node& at = nodes_[node];
        return node | ((at.Link | at.Kids) & Node::kFlag) << 8;
    }
    std::uint32_t EndRank(std::uint32_t node) const {
        const EndWord& word = ends_[node >> 6];
        std::uint64_t below = word.Bits & ((std::uint64_t{1} << (node & 63)) - 1);
        return static_cast<std::uint32_t>(word.Before) + CountOnes(below);
    }
    // std::popcount, which without a popcnt instruction in the target's baseline is a call
    // to a library routine that looks each byte up in a table.
    static std::uint32_t CountOnes(std::uint64_t bits) {
#ifdef __POPCNT__
        return static_cast<std::uint32_t>(std::popcount(bits));
#else
        bits -= (bits >> 1) & 0x5555555555555555u;
        bits = (bits & 0x3333333333333333u) + ((bits >> 2) & 0x3333333333333333u);
        bits = (bits + (bits >> 4)) & 0x0F0F0F0F0F0F0F0Fu;
        return static_cast<std::uint32_t>((bits * 0x0101010101010101u) >> 56);
#endif
    }

    void Build(Texts& texts);
    // Links the nodes and fills the rows. The last dense level starts at `lastLevel`; `level`
    // lists the level below it, and it and `next` have room for the widest level.
    void Link(std::uint32_t* level, std::uint32_t* next, std::uint32_t lastLevel);

    // The tables below are made at their size and each element is written once, never
    // cleared first: for a full list they take many pages.
    std::unique_ptr<Node[]> nodes_ = std::make_unique<Node[]>(1);
    std::uint32_t nodeCount_ = 1;
    // The full rows of the first nodes, classCount_ states each.
    std::unique_ptr<std::uint32_t[]> rows_ = std::make_unique<std::uint32_t[]>(1);
    std::uint32_t denseRows_ = 1;
    std::uint32_t classCount_ = 1;
    std::uint16_t classes_[256] = {};  // by byte: 1 to 256 for the bytes of some text
    std::vector<EndWord> ends_ = std::vector<EndWord>(1);
    std::unique_ptr<Group[]> groups_;  // by end rank
    std::vector<std::uint32_t> many_;  // the groups of more than one text
};

}  // namespace tagloom
