/*
 * Inserting a text walks from the root through Child and makes a node wherever a step is missing,
 * so texts share their common beginnings. Edges below the root go into a linear-probing table that
 * Grow doubles.
 */
#include "rewrite/text_trie.h"

namespace tagloom {

TextTrie::TextTrie(std::size_t bytes) {
    root_.fill(kNone);
    std::size_t size = 1024;
    // Slot keeps the top bits of a 64-bit product, so shift_ must drop by one per doubling: 1000
    // bytes give 2048 slots and a shift of 53.
    shift_ = 64 - 10;
    while (size < 2 * bytes) {
        size *= 2;
        --shift_;
    }
    edges_.resize(size);
    mask_ = size - 1;
    parent_.reserve(bytes + 1);
    label_.reserve(bytes + 1);
    depth_.reserve(bytes + 1);
    parent_.push_back(kNone);
    label_.push_back(0);
    depth_.push_back(0);
}

void TextTrie::Grow() {
    std::vector<Edge> old(edges_.size() * 2);
    old.swap(edges_);
    mask_ = edges_.size() - 1;
    --shift_;
    for (const Edge& e : old) {
        if (e.child == kNone) {
            continue;
        }
        // Slots depend on shift_ and mask_, so both are updated before any edge is placed again.
        std::size_t i = Slot(e.parent, e.byte);
        while (edges_[i].child != kNone) {
            i = (i + 1) & mask_;
        }
        edges_[i] = e;
    }
}

std::uint32_t TextTrie::Insert(std::string_view text) {
    std::uint32_t node = kRoot;
    for (char c : text) {
        unsigned char byte = static_cast<unsigned char>(c);
        std::uint32_t child = Child(node, byte);
        if (child == kNone) {
            child = static_cast<std::uint32_t>(parent_.size());
            parent_.push_back(node);
            label_.push_back(byte);
            depth_.push_back(depth_[node] + 1);
            if (node == kRoot) {
                root_[byte] = child;
            } else {
                // Keep the table at most half full so probes stay short.
                if ((used_ + 1) * 2 > edges_.size()) {
                    Grow();
                }
                // Computed after Grow, which changes where the edge belongs.
                std::size_t i = Slot(node, byte);
                while (edges_[i].child != kNone) {
                    i = (i + 1) & mask_;
                }
                edges_[i] = Edge{node, child, byte};
                ++used_;
            }
        }
        node = child;
    }
    // An empty text gives kRoot.
    return node;
}

}  // namespace tagloom
