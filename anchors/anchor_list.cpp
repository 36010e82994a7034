#include "anchors/anchor_list.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <utility>

#include <boost/endian/conversion.hpp>
#include <boost/sort/pdqsort/pdqsort.hpp>

namespace tagloom {

namespace {

int CompareBytes(std::string_view a, std::string_view b) {
    // std::string_view compares through char_traits<char>, which orders as unsigned char.
    int c = a.compare(b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// The first eight bytes of `text` as one number that orders as the bytes do; a text
// shorter than eight bytes reads as if padded with zero bytes.
std::uint64_t LeadingBytes(const std::string& text) {
    unsigned char bytes[8] = {};
    std::memcpy(bytes, text.data(), std::min<std::size_t>(text.size(), 8));
    return boost::endian::load_big_u64(bytes);
}

}  // namespace

int CompareAnchors(const Anchor& a, const Anchor& b) {
    if (int c = CompareBytes(a.Text, b.Text); c != 0) {
        return c;
    }
    return CompareBytes(a.Target, b.Target);
}

Anchor* AnchorList::NewSlot() {
    if (Full()) {
        return nullptr;
    }
    if (records_.size() == capacity_) {
        capacity_ += 10;
    }
    Anchor* slot;
    if (!free_.empty()) {
        slot = free_.back();
        free_.pop_back();
    } else {
        slot = &slots_.emplace_back();
    }
    records_.push_back(slot);
    return slot;
}

bool AnchorList::Append(Anchor anchor) {
    Anchor* slot = NewSlot();
    if (slot != nullptr) {
        *slot = std::move(anchor);
    }
    return slot != nullptr;
}

bool AnchorList::Append(std::string_view target, std::string_view text) {
    Anchor* slot = NewSlot();
    if (slot != nullptr) {
        slot->Target.assign(target);
        slot->Text.assign(text);
    }
    return slot != nullptr;
}

void AnchorList::Clear() {
    records_.clear();
    free_.clear();
    slots_.clear();
}

std::size_t AnchorList::SortUnique() {
    // Sorted as entries that carry the first eight bytes of Text as one number, so most
    // comparisons touch no record; the place in the list breaks ties, which keeps equal
    // records in list order as a stable sort would. The branchless pattern-defeating
    // quicksort does not stall on the comparisons of keys in no order as std::sort does.
    struct Entry {
        std::uint64_t Key;
        std::uint32_t Place;
    };
    std::vector<Entry> entries(records_.size());
    for (std::size_t i = 0; i < records_.size(); ++i) {
        entries[i] = {LeadingBytes(records_[i]->Text), static_cast<std::uint32_t>(i)};
    }
    boost::sort::pdqsort_branchless(entries.begin(), entries.end(), [this](const Entry& a, const Entry& b) {
        if (a.Key != b.Key) {
            return a.Key < b.Key;
        }
        int c = CompareAnchors(*records_[a.Place], *records_[b.Place]);
        return c != 0 ? c < 0 : a.Place < b.Place;
    });
    std::vector<Anchor*> sorted;
    sorted.reserve(records_.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        Anchor* record = records_[entries[i].Place];
        // Of records equal in both fields the first in list order stays; the slot of a
        // later one, with the room its fields had, goes to the next append.
        if (i > 0 && entries[i].Key == entries[i - 1].Key &&
            CompareAnchors(*record, *sorted.back()) == 0) {
            free_.push_back(record);
            continue;
        }
        sorted.push_back(record);
    }
    std::size_t dropped = records_.size() - sorted.size();
    records_ = std::move(sorted);
    return dropped;
}

}  // namespace tagloom
