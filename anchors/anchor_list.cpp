#include "anchors/anchor_list.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

namespace tagloom {

namespace {

int CompareBytes(std::string_view a, std::string_view b) {
    // std::string_view compares through char_traits<char>, which orders as unsigned char.
    int c = a.compare(b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

}  // namespace

int CompareAnchors(const Anchor& a, const Anchor& b) {
    if (int c = CompareBytes(a.Text, b.Text); c != 0) {
        return c;
    }
    return CompareBytes(a.Target, b.Target);
}

bool AnchorList::Append(Anchor anchor) {
    if (Full()) {
        return false;
    }
    if (records_.size() == capacity_) {
        capacity_ += 10;
    }
    records_.push_back(std::make_unique<Anchor>(std::move(anchor)));
    return true;
}

std::size_t AnchorList::SortUnique() {
    // Sorted as entries that carry the first eight bytes of Text as one number, so most
    // comparisons touch no record; the place in the list breaks ties, which keeps equal
    // records in list order as a stable sort would.
    struct Entry {
        std::uint64_t Key;
        std::uint32_t Place;
        Anchor* Record;
    };
    std::vector<Entry> entries;
    entries.reserve(records_.size());
    for (std::size_t i = 0; i < records_.size(); ++i) {
        const std::string& text = records_[i]->Text;
        std::uint64_t key = 0;
        for (std::size_t b = 0; b < 8; ++b) {
            key = key << 8 | (b < text.size() ? static_cast<unsigned char>(text[b]) : 0u);
        }
        entries.push_back({key, static_cast<std::uint32_t>(i), records_[i].get()});
    }
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        if (a.Key != b.Key) {
            return a.Key < b.Key;
        }
        int c = CompareAnchors(*a.Record, *b.Record);
        return c != 0 ? c < 0 : a.Place < b.Place;
    });
    std::vector<std::unique_ptr<Anchor>> sorted;
    sorted.reserve(records_.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // Of records equal in both fields the first in list order stays.
        if (i > 0 && entries[i].Key == entries[i - 1].Key &&
            CompareAnchors(*entries[i].Record, *entries[i - 1].Record) == 0) {
            continue;
        }
        sorted.push_back(std::move(records_[entries[i].Place]));
    }
    std::size_t dropped = records_.size() - sorted.size();
    records_ = std::move(sorted);
    return dropped;
}

}  // namespace tagloom
