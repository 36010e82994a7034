#pragma once
// A trie over the byte strings of many anchors. Edges below the root live in one
// open-addressing table, so a step costs one probe whatever a node's fan-out; the root
// keeps a direct table because every search starts there.

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace tagloom {

class TextTrie {
  public:
    static constexpr std::uint32_t kNone = 0xFFFFFFFFu;
    static constexpr std::uint32_t kRoot = 0;

    // `bytes`: about how many bytes will be inserted, so the tables are made once.
    explicit TextTrie(std::size_t bytes = 0);

    // The node that spells `text`, made with any missing nodes on its way. A child always
    // has a higher number than its parent.
    std::uint32_t Insert(std::string_view text);

    std::uint32_t Child(std::uint32_t node, unsigned char byte) const {
        if (node == kRoot) {
            return root_[byte];
        }
        for (std::size_t i = Slot(node, byte);; i = (i + 1) & mask_) {
            const Edge& e = edges_[i];
            if (e.child == kNone || (e.parent == node && e.byte == byte)) {
                return e.child;
            }
        }
    }

    std::size_t NodeCount() const { return parent_.size(); }
    std::uint32_t Parent(std::uint32_t node) const { return parent_[node]; }
    unsigned char Label(std::uint32_t node) const { return label_[node]; }
    std::uint32_t Depth(std::uint32_t node) const { return depth_[node]; }

  private:
    struct Edge {
        std::uint32_t parent = 0;
        std::uint32_t child = kNone;
        unsigned char byte = 0;
    };

    std::size_t Slot(std::uint32_t node, unsigned char byte) const {
        std::uint64_t key = (static_cast<std::uint64_t>(node) << 8) | byte;
        return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> shift_) & mask_;
    }
    void Grow();

    std::array<std::uint32_t, 256> root_;
    std::vector<Edge> edges_;
    std::size_t mask_ = 0;
    unsigned shift_ = 0;
    std::size_t used_ = 0;
    std::vector<std::uint32_t> parent_;
    std::vector<unsigned char> label_;
    std::vector<std::uint32_t> depth_;
};

}  // namespace tagloom
