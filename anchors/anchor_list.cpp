#include "anchors/anchor_list.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <utility>

#include <boost/sort/pdqsort/pdqsort.hpp>

#include "base/bytes.h"

namespace tagloom {

namespace {

int CompareBytes(std::string_view a, std::string_view b) {
    // std::string_view compares through char_traits<char>, which orders as unsigned char.
    int c = a.compare(b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// A record's place in the list, with eight bytes of its Text as the key it is sorted by.
struct SortEntry {
    std::uint64_t Key;
    std::uint32_t Place;
};

// Puts entries whose texts agree before `offset` (bytes past the end of a text reading as
// zero) in CompareAnchors order, then list order. They are sorted by their next eight
// bytes as numbers, so comparisons touch no record (and the branchless quicksort does not
// stall on them as std::sort does); a run that agrees there too is sorted by the eight
// after, so texts that begin alike cost a few passes, not a record read per comparison.
// Texts that agree to their end differ only in how many zero bytes they end with: the
// shorter comes first, and equal texts go by Target.
void SortFrom(SortEntry* first, SortEntry* last, std::size_t offset,
              const std::vector<AnchorRecord>& records) {
    for (SortEntry* e = first; e != last; ++e) {
        e->Key = OrderedWordAt(records[e->Place].Text(), offset);
    }
    boost::sort::pdqsort_branchless(
        first, last, [](const SortEntry& a, const SortEntry& b) { return a.Key < b.Key; });
    for (SortEntry* run = first; run != last;) {
        SortEntry* end = run + 1;
        while (end != last && end->Key == run->Key) {
            ++end;
        }
        if (end - run == 1) {
            run = end;
            continue;
        }
        if (std::any_of(run, end, [&](const SortEntry& e) {
                return records[e.Place].Text().size() > offset + 8;
            })) {
            SortFrom(run, end, offset + 8, records);
        } else {
            boost::sort::pdqsort(run, end, [&](const SortEntry& a, const SortEntry& b) {
                const AnchorRecord& x = records[a.Place];
                const AnchorRecord& y = records[b.Place];
                if (x.Text().size() != y.Text().size()) {
                    return x.Text().size() < y.Text().size();
                }
                int c = CompareBytes(x.Target(), y.Target());
                return c != 0 ? c < 0 : a.Place < b.Place;
            });
        }
        run = end;
    }
}

}  // namespace

int CompareAnchors(const Anchor& a, const Anchor& b) {
    if (int c = CompareBytes(a.Text, b.Text); c != 0) {
        return c;
    }
    return CompareBytes(a.Target, b.Target);
}

bool AnchorList::Append(std::string_view target, std::string_view text) {
    if (Full()) {
        return false;
    }
    // The fields side by side; the room is taken first, so that the fields may view
    // bytes of this list's own records.
    char* room = Room(target.size() + text.size());
    CopyBytes(room, target);
    CopyBytes(room + target.size(), text);
    if (records_.capacity() == 0) {
        records_.reserve(kMaxCount);
    }
    if (records_.size() == capacity_) {
        capacity_ += 10;
    }
    records_.push_back(AnchorRecord(room, static_cast<std::uint32_t>(target.size()),
                                    static_cast<std::uint32_t>(text.size())));
    liveBytes_ += target.size() + text.size();
    return true;
}

void AnchorList::NewChunk(std::size_t size) {
    constexpr std::size_t kChunkSize = 64 * 1024;
    std::size_t bytes = std::max(size, kChunkSize);
    chunks_.reserve(chunks_.size() + 1);
    chunks_.push_back(std::make_unique_for_overwrite<char[]>(bytes));
    room_ = chunks_.back().get();
    roomLeft_ = bytes;
}

void AnchorList::Repack() {
    std::vector<std::unique_ptr<char[]>> old = std::move(chunks_);
    chunks_.clear();
    roomLeft_ = 0;
    usedBytes_ = 0;
    if (liveBytes_ != 0) {
        NewChunk(liveBytes_);
    }
    for (AnchorRecord& record : records_) {
        const std::size_t size = record.targetSize_ + record.textSize_;
        char* room = Room(size);
        std::memcpy(room, record.bytes_, size);
        record.bytes_ = room;
    }
}

void AnchorList::Clear() {
    records_.clear();
    chunks_.clear();
    room_ = nullptr;
    roomLeft_ = 0;
    usedBytes_ = 0;
    liveBytes_ = 0;
}

std::size_t AnchorList::SortUnique() {
    std::vector<SortEntry> entries(records_.size());
    for (std::size_t i = 0; i < records_.size(); ++i) {
        entries[i].Place = static_cast<std::uint32_t>(i);
    }
    SortFrom(entries.data(), entries.data() + entries.size(), 0, records_);
    std::vector<AnchorRecord> sorted;
    sorted.reserve(records_.capacity());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const AnchorRecord& record = records_[entries[i].Place];
        // Of records equal in both fields the first in list order stays; the bytes of a
        // later one stay behind until the fields are packed anew. Equal records were keyed
        // alike at every pass, so a different key tells them apart at once.
        if (i > 0 && entries[i].Key == entries[i - 1].Key &&
            CompareAnchors(record, sorted.back()) == 0) {
            liveBytes_ -= record.Target().size() + record.Text().size();
            continue;
        }
        sorted.push_back(record);
    }
    std::size_t dropped = records_.size() - sorted.size();
    records_ = std::move(sorted);
    // The fields of dropped records stay where they were until the bytes no record views
    // outweigh the others: a list sorted and filled again and again stays within about
    // twice the bytes of its fields.
    if (usedBytes_ - liveBytes_ > std::max(liveBytes_, std::size_t{64 * 1024})) {
        Repack();
    }
    return dropped;
}

}  // namespace tagloom
