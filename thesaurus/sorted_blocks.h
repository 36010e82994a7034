// A sorted sequence kept in short blocks: found by binary search like a sorted array, but an
// insertion moves only the entries of one block, never the whole sequence.
#pragma once

#include <cstddef>
#include <iterator>
#include <vector>

namespace tagloom {

// Less must order two entries and, for Find, an entry against a key both ways.
template <class T, class Less>
class SortedBlocks {
  public:
    struct Position {
        std::size_t Block = 0;
        std::size_t Offset = 0;
    };

    class Iterator {
      public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        using pointer = const T*;
        using reference = const T&;

        Iterator() = default;
        Iterator(const std::vector<std::vector<T>>* blocks, std::size_t block)
            : blocks_(blocks), block_(block) {}

        const T& operator*() const { return (*blocks_)[block_][offset_]; }
        const T* operator->() const { return &**this; }
        Iterator& operator++() {
            if (++offset_ == (*blocks_)[block_].size()) {
                ++block_;
                offset_ = 0;
            }
            return *this;
        }
        Iterator operator++(int) {
            Iterator before = *this;
            ++*this;
            return before;
        }
        bool operator==(const Iterator& other) const {
            return block_ == other.block_ && offset_ == other.offset_;
        }

      private:
        const std::vector<std::vector<T>>* blocks_ = nullptr;
        std::size_t block_ = 0;
        std::size_t offset_ = 0;
    };

    explicit SortedBlocks(Less less = Less()) : less_(less) {}

    // True when an entry equal to key is present. at is where key is or belongs.
    template <class Key>
    bool Find(const Key& key, Position& at) const {
        // Input often comes in order: then the key belongs after the last entry.
        if (blocks_.empty() || less_(blocks_.back().back(), key)) {
            at.Block = blocks_.empty() ? 0 : blocks_.size() - 1;
            at.Offset = blocks_.empty() ? 0 : blocks_.back().size();
            return false;
        }
        // The first block whose last entry is not below key.
        std::size_t low = 0;
        std::size_t high = blocks_.size();
        while (low < high) {
            std::size_t middle = low + (high - low) / 2;
            if (less_(blocks_[middle].back(), key)) {
                low = middle + 1;
            } else {
                high = middle;
            }
        }
        const std::vector<T>& block = blocks_[low];
        std::size_t first = 0;
        std::size_t last = block.size();
        while (first < last) {
            std::size_t middle = first + (last - first) / 2;
            if (less_(block[middle], key)) {
                first = middle + 1;
            } else {
                last = middle;
            }
        }
        at.Block = low;
        at.Offset = first;
        return !less_(key, block[first]);
    }

    // The entry just before at, or nullptr.
    const T* Before(const Position& at) const {
        if (at.Offset > 0) {
            return &blocks_[at.Block][at.Offset - 1];
        }
        return at.Block > 0 ? &blocks_[at.Block - 1].back() : nullptr;
    }

    // The entry at at, which the inserted one will precede, or nullptr.
    const T* At(const Position& at) const {
        if (at.Block < blocks_.size() && at.Offset < blocks_[at.Block].size()) {
            return &blocks_[at.Block][at.Offset];
        }
        return at.Block + 1 < blocks_.size() ? &blocks_[at.Block + 1].front() : nullptr;
    }

    // Inserts value at a place found by Find.
    void InsertAt(const Position& at, const T& value) {
        if (blocks_.empty()) {
            blocks_.emplace_back();
        }
        std::vector<T>& block = blocks_[at.Block];
        block.insert(block.begin() + static_cast<std::ptrdiff_t>(at.Offset), value);
        ++count_;
        if (block.size() > 2 * kBlockSize) {
            std::vector<T> upper;
            upper.reserve(2 * kBlockSize + 1);
            upper.assign(block.begin() + kBlockSize, block.end());
            block.resize(kBlockSize);
            const auto next = static_cast<std::ptrdiff_t>(at.Block) + 1;
            blocks_.insert(blocks_.begin() + next, std::move(upper));
        }
    }

    std::size_t Count() const { return count_; }
    // The blocks in order, each sorted and none empty.
    const std::vector<std::vector<T>>& Blocks() const { return blocks_; }
    Iterator begin() const { return Iterator(&blocks_, 0); }
    Iterator end() const { return Iterator(&blocks_, blocks_.size()); }

  private:
    static constexpr std::size_t kBlockSize = 128;

    std::vector<std::vector<T>> blocks_;
    std::size_t count_ = 0;
    Less less_;
};

}  // namespace tagloom
