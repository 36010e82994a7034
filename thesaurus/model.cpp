#include "thesaurus/model.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <new>
#include <utility>

#include <boost/sort/pdqsort/pdqsort.hpp>

#include "base/bytes.h"
#include "thesaurus/line.h"

namespace tagloom {

namespace {

RunError Overflow(CodeLocation location) {
    return {RunErrorCode::CollectionOverflow, location};
}

RunError OutOfMemory(CodeLocation location) {
    return {RunErrorCode::HeapOverflow, location};
}

}  // namespace

RelationTable::RelationTable(std::vector<Entry> entries) : entries_(std::move(entries)) {
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        byCode_.emplace(entries_[i].Code, static_cast<std::int16_t>(i));
        Walk(i);
    }
}

void RelationTable::Walk(std::size_t index) {
    if (index < walked_.size()) {
        const std::uint32_t packed = ShortCode(entries_[index].Code);
        walked_[index] = packed;
        walkedCount_ = index + 1;
        std::uint8_t& first = walkedByHash_[ShortCodeHash(packed)];
        if (packed != kLongCode && first == 0) {
            first = static_cast<std::uint8_t>(index + 1);
        }
    }
}

RelationTable RelationTable::ForImport() {
    return RelationTable(
        {{"", -1}, {"SN", -1}, {"USE", 3}, {"UF", 2}, {"BT", 5}, {"NT", 4}, {"RT", 6}, {"HN", 7}});
}

RelationTable RelationTable::ForRecip() {
    return RelationTable(
        {{"", -1}, {"SN", -1}, {"USE", 3}, {"UF", 2}, {"BT", 5}, {"NT", 4}, {"RT", 6}});
}

RunError RelationTable::FindOtherRelation(std::string_view code, std::int16_t& index) {
    try {
        const std::uint32_t packed = ShortCode(code);
        if (packed != kLongCode) {
            for (std::size_t i = 0; i < walkedCount_; ++i) {
                if (walked_[i] == packed) {
                    index = static_cast<std::int16_t>(i);
                    return {};
                }
            }
        }
        auto found = byCode_.find(code);
        if (found != byCode_.end()) {
            index = found->second;
            return {};
        }
        if (entries_.size() >= kListCapacity) {
            return Overflow(CodeLocation::AppendRelation);
        }
        const auto added = static_cast<std::int16_t>(entries_.size());
        entries_.push_back({std::string(code), -1});
        byCode_.emplace(std::string(code), added);
        Walk(entries_.size() - 1);
        index = added;
        return {};
    } catch (const std::bad_alloc&) {
        return OutOfMemory(CodeLocation::AppendRelation);
    }
}

std::int16_t RelationTable::ReciprocalOf(int index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= entries_.size()) {
        return -1;
    }
    return entries_[index].Reciprocal;
}

void TermStore::Reserve() {
    places_.reserve(kListCapacity + 1);
    offered_.reserve(kListCapacity);
    byRank_.reserve(kListCapacity + 1);
    ranks_.reserve(kListCapacity + 1);
    sorting_.reserve(kListCapacity);
    sortingScratch_.reserve(kListCapacity);
    firstKeys_.reserve(kListCapacity);
    sizes_.reserve(kListCapacity + 1);
    keyCounts_ = std::make_unique<KeyCounts>();
    ids_.reserve(kListCapacity);
    reserved_ = true;  // last: a failure above leaves it all to be done again
}

TermStore::Place TermStore::KeepInNewChunk(std::string_view text) {
    if (text.size() > UINT32_MAX || chunks_.size() >= (std::size_t{1} << (32 - kPlaceBits)) - 1) {
        throw std::bad_alloc();  // more than places can tell
    }
    // A string longer than a chunk gets a chunk of its own, and the current chunk stays in use.
    const bool own = text.size() > kChunkSize;
    chunks_.push_back(std::make_unique_for_overwrite<char[]>(own ? text.size() : kChunkSize));
    try {
        bases_.push_back(chunks_.back().get());
    } catch (const std::bad_alloc&) {
        chunks_.pop_back();
        throw;
    }
    const auto chunk = static_cast<std::uint32_t>(chunks_.size());
    std::memcpy(chunks_.back().get(), text.data(), text.size());
    if (!own) {
        chunk_ = chunk;
        free_ = chunks_.back().get();
        used_ = text.size();
    }
    return {chunk << kPlaceBits, static_cast<std::uint32_t>(text.size())};
}

namespace {

// Sort keys hold this many bytes of a string, above the 16 bits of its id.
constexpr std::size_t kKeyBytes = 6;
constexpr unsigned kIdBits = 16;
constexpr std::uint64_t kIdMask = (std::uint64_t{1} << kIdBits) - 1;

// The kKeyBytes bytes of text from depth on, the first one highest, zeros where text is
// shorter, above id. For strings that agree in their first depth bytes, the keys are in the
// store order, except that strings which also agree in those bytes get equal keys; so do a
// string that ends within them and a longer one that has only NUL bytes there.
std::uint64_t KeyAt(std::string_view text, std::size_t depth, TermId id) {
    return OrderedWordAt(text, depth) >> (64 - 8 * kKeyBytes) << kIdBits | id;
}

}  // namespace

RunError TermStore::Intern(std::string_view text, TermId& id) {
    id = kNoTerm;
    if (text.empty()) {
        return {};
    }
    try {
        if (!reserved_) {
            Reserve();
        }
        if (Count() >= kListCapacity) {
            auto found = ids_.find(text);
            if (found == ids_.end()) {
                return Overflow(CodeLocation::InternString);
            }
            id = *found;
            return {};
        }
        // The next id goes in with text as its string, so that the set hashes the string
        // once: it finds an equal string, or takes the id and the store a copy of text.
        const TermId next = static_cast<TermId>(places_.size());
        pendingId_ = next;
        pendingText_ = text;
        auto [at, added] = ids_.insert(next);  // within the reserved room
        if (!added) {
            pendingId_ = kNoTerm;
            id = *at;
            return {};
        }
        try {
            // Set in place half by half: a copy of the whole would read back as one load what
            // was just stored as two, which the processor cannot forward.
            const Place place = Keep(text);
            Place& kept = places_.emplace_back();  // within the reserved room
            kept.At = place.At;
            kept.Size = place.Size;
        } catch (const std::bad_alloc&) {
            ids_.erase(next);
            pendingId_ = kNoTerm;
            throw;
        }
        pendingId_ = kNoTerm;
        // Within the reserved room.
        firstKeys_.push_back(KeyAt(text, 0, next));
        sizes_.push_back(
            static_cast<std::uint16_t>(std::min<std::size_t>(text.size(), UINT16_MAX)));
        id = next;
        return {};
    } catch (const std::bad_alloc&) {
        return OutOfMemory(CodeLocation::InternString);
    }
}

void TermStore::OfferInOrder(TermId id) {
    if (id == kNoTerm || outOfOrder_ || (!offered_.empty() && offered_.back() == id)) {
        return;
    }
    if (!offered_.empty() && !(TextOf(offered_.back()) < TextOf(id))) {
        // The strings will be sorted: later offers need not be compared.
        outOfOrder_ = true;
        return;
    }
    // Within the reserved room: the offered strings are distinct, so they are never more than
    // the store holds.
    offered_.push_back(id);
}

namespace {

// Ranges this short, or of strings that agree in more bytes than a line holds, are sorted by
// comparing whole strings. Even a few strings sort faster by their keys, which read each string
// once instead of twice at every comparison.
constexpr std::ptrdiff_t kFewStrings = 2;
// Ranges shorter than this are sorted by comparing keys; longer ones by counting their keys
// when they have few different ones, and by the bytes of their keys otherwise, which from
// about this length on takes less time than comparing them.
constexpr std::ptrdiff_t kManyStrings = 64;

TermId IdOf(std::uint64_t entry) {
    return static_cast<TermId>(entry & kIdMask);
}

// Sorts count entries by their keys through scratch, which has room for as many: one pass
// counts every byte of every key, then one pass per byte from the lowest moves the entries;
// a byte in which all the keys agree takes none.
void RadixSort(std::uint64_t* entries, std::uint64_t* scratch, std::size_t count) {
    static_assert(kKeyBytes == 6 && kIdBits == 16);
    std::array<std::array<std::uint32_t, 256>, kKeyBytes> counts{};
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint64_t entry = entries[i];
        ++counts[0][entry >> 16 & 0xFF];
        ++counts[1][entry >> 24 & 0xFF];
        ++counts[2][entry >> 32 & 0xFF];
        ++counts[3][entry >> 40 & 0xFF];
        ++counts[4][entry >> 48 & 0xFF];
        ++counts[5][entry >> 56];
    }
    std::uint64_t* from = entries;
    std::uint64_t* to = scratch;
    for (std::size_t byte = 0; byte < kKeyBytes; ++byte) {
        const unsigned shift = kIdBits + 8 * static_cast<unsigned>(byte);
        std::array<std::uint32_t, 256>& starts = counts[byte];
        if (starts[from[0] >> shift & 0xFF] == count) {
            continue;
        }
        std::uint32_t start = 0;
        for (std::uint32_t& bucket : starts) {
            start += std::exchange(bucket, start);
        }
        for (std::size_t i = 0; i < count; ++i) {
            const std::uint64_t entry = from[i];
            to[starts[entry >> shift & 0xFF]++] = entry;
        }
        std::swap(from, to);
    }
    if (from != entries) {
        std::copy(from, from + count, entries);
    }
}

// Sorts count entries by their keys when the keys are few: each different key is counted in
// table, which notes each entry's key, the keys are sorted, and the entries are dealt out to
// scratch, which has room for count, in that order and copied back. False, with the entries
// as they were, when more than a quarter of them, or than the table takes, have keys of their
// own. The table is left empty.
bool SortFewKeys(std::uint64_t* entries, std::uint64_t* scratch, std::size_t count,
                 KeyCounts& table) {
    auto slotOf = [&table](std::uint64_t key) {
        std::size_t slot = (key * 0x9E3779B97F4A7C15u) >> (64 - KeyCounts::kSlotBits);
        while (table.Slots[slot].Count != 0 && table.Slots[slot].Key != key) {
            slot = (slot + 1) % table.Slots.size();
        }
        return slot;
    };
    const std::size_t most = std::min(table.Used.size(), count / 4);
    std::size_t keys = 0;
    auto clear = [&table, &keys] {
        for (std::size_t key = 0; key < keys; ++key) {
            table.Slots[table.Used[key]].Count = 0;
        }
    };
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint64_t key = entries[i] >> kIdBits;
        const std::size_t at = slotOf(key);
        KeyCounts::Slot& slot = table.Slots[at];
        if (slot.Count == 0) {
            if (keys == most) {
                clear();
                return false;
            }
            slot.Key = key;
            table.Used[keys++] = static_cast<std::uint16_t>(at);
        }
        ++slot.Count;
        table.EntrySlots[i] = static_cast<std::uint16_t>(at);
    }
    boost::sort::pdqsort_branchless(table.Used.begin(), table.Used.begin() + keys,
                                    [&table](std::uint16_t a, std::uint16_t b) {
                                        return table.Slots[a].Key < table.Slots[b].Key;
                                    });
    // The counts become where each key's next entry goes.
    std::uint32_t start = 0;
    for (std::size_t key = 0; key < keys; ++key) {
        KeyCounts::Slot& slot = table.Slots[table.Used[key]];
        start += std::exchange(slot.Count, start);
    }
    for (std::size_t i = 0; i < count; ++i) {
        scratch[table.Slots[table.EntrySlots[i]].Count++] = entries[i];
    }
    std::copy(scratch, scratch + count, entries);
    clear();
    return true;
}

}  // namespace

void TermStore::SortFrom(SortEntry* first, SortEntry* last, std::size_t depth, bool keyed) const {
    auto byText = [this](SortEntry a, SortEntry b) { return TextOf(IdOf(a)) < TextOf(IdOf(b)); };
    if (last - first < kFewStrings || depth >= kLineLimit) {
        std::sort(first, last, byText);
        return;
    }
    if (!keyed) {
        for (SortEntry* entry = first; entry != last; ++entry) {
            *entry = KeyAt(TextOf(IdOf(*entry)), depth, IdOf(*entry));
        }
    }
    const auto count = static_cast<std::size_t>(last - first);
    if (last - first < kManyStrings) {
        boost::sort::pdqsort_branchless(first, last);
    } else if (!SortFewKeys(first, sortingScratch_.data(), count, *keyCounts_)) {
        RadixSort(first, sortingScratch_.data(), count);
    }
    // Equal keys: the strings go on alike for kKeyBytes bytes, and the bytes after those
    // decide. A string that ends within or right after those bytes is a prefix of every
    // longer one (they have NUL bytes where it ends), so those come first, shortest first.
    const std::size_t next = depth + kKeyBytes;
    auto ends = [this, next](SortEntry entry) { return sizes_[IdOf(entry)] <= next; };
    while (first != last) {
        const std::uint64_t key = *first >> kIdBits;
        SortEntry* run = first + 1;
        while (run != last && *run >> kIdBits == key) {
            ++run;
        }
        if (run - first > 1) {
            SortEntry* rest = first;
            if (std::any_of(first, run, ends)) {
                rest = std::partition(first, run, ends);
                std::sort(first, rest, [this](SortEntry a, SortEntry b) {
                    return sizes_[IdOf(a)] < sizes_[IdOf(b)];
                });
            }
            if (run - rest > 1) {
                SortFrom(rest, run, next);
            }
        }
        first = run;
    }
}

void TermStore::SortAll() const {
    // Within the reserved room: nothing here allocates.
    const std::size_t count = Count();
    byRank_.resize(count + 1);
    ranks_.resize(count + 1);
    if (offered_.size() == count) {
        std::copy(offered_.begin(), offered_.end(), byRank_.begin() + 1);
    } else {
        sorting_.assign(firstKeys_.begin(), firstKeys_.end());
        sortingScratch_.resize(count);  // within the reserved room
        SortFrom(sorting_.data(), sorting_.data() + count, 0, /*keyed=*/true);
        for (std::size_t i = 0; i < count; ++i) {
            byRank_[i + 1] = IdOf(sorting_[i]);
        }
    }
    for (std::size_t rank = 1; rank <= count; ++rank) {
        ranks_[byRank_[rank]] = static_cast<std::uint16_t>(rank);
    }
}

namespace {

// The triple, by the ranks of its strings, as one number that sorts like it: ranks of First
// and Second, and the relation index shifted so that its signed order holds.
std::uint64_t SortKey(std::uint16_t firstRank, std::int16_t relation, std::uint16_t secondRank) {
    const auto shifted = static_cast<std::uint16_t>(relation - INT16_MIN);
    return std::uint64_t{firstRank} << 32 | std::uint64_t{shifted} << 16 | secondRank;
}

}  // namespace

void TripleSet::Reserve() {
    groupStarts_.reserve(kListCapacity + 2);
    packed_.reserve(kListCapacity);  // last: no room means it is still to be done
}

void TripleSet::StartLooking() {
    present_.reserve(kListCapacity);
    std::size_t kept = 0;
    for (const std::uint64_t packed : packed_) {
        // Kept, at its new index, unless an equal one was kept before.
        if (present_.insert(packed).second) {  // within the room
            packed_[kept++] = packed;
        }
    }
    packed_.resize(kept);
    looking_ = true;
}

RunError TripleSet::Add(const Triple& triple) {
    try {
        const std::uint64_t packed = Pack(triple);
        if (!looking_) {
            if (packed_.capacity() == 0) {
                Reserve();
            }
            if (packed_.size() < kListCapacity) {
                packed_.push_back(packed);  // within the reserved room
                return {};
            }
            StartLooking();
        }
        if (packed_.size() < kListCapacity) {
            if (present_.insert(packed).second) {  // within the room
                packed_.push_back(packed);
            }
            return {};
        }
        if (present_.contains(packed)) {
            return {};  // an equal triple is present: the new one is discarded
        }
        return Overflow(CodeLocation::AddTriple);
    } catch (const std::bad_alloc&) {
        return OutOfMemory(CodeLocation::AddTriple);
    }
}

namespace {

// Sorts a few keys in place; the groups of a first term mostly hold one or two.
void InsertionSort(std::uint64_t* first, std::uint64_t* last) {
    for (std::uint64_t* at = first + 1; at < last; ++at) {
        const std::uint64_t key = *at;
        std::uint64_t* to = at;
        for (; to != first && to[-1] > key; --to) {
            *to = to[-1];
        }
        *to = key;
    }
}

}  // namespace

void TripleSet::SortAll() const {
    settledTerms_ = terms_.Count();
    if (packed_.empty()) {
        settledAdds_ = 0;
        return;  // nothing to sort, and nothing reserved before the first triple
    }
    // Nothing here allocates. The triples are grouped by the rank of their first term in one
    // counting pass, as sort keys made of their ranks, into the room in which the store sorts
    // its strings, free once they are sorted; then each group, mostly a few triples, is sorted,
    // and the triples go back in order, equal ones once.
    std::uint64_t* const room = terms_.SettleAndLend(packed_.size());
    const std::uint16_t* const ranks = terms_.Ranks();
    const TermId* const byRank = terms_.ByRank();
    const std::size_t groups = terms_.Count() + 1;
    static_assert(kListCapacity <= UINT16_MAX);
    groupStarts_.assign(groups + 1, 0);
    std::uint16_t* const starts = groupStarts_.data();
    for (std::uint64_t packed : packed_) {
        ++starts[ranks[Unpack(packed).First] + 1];
    }
    for (std::size_t rank = 1; rank <= groups; ++rank) {
        starts[rank] = static_cast<std::uint16_t>(starts[rank] + starts[rank - 1]);
    }
    for (std::uint64_t packed : packed_) {
        const Triple triple = Unpack(packed);
        const std::uint16_t first = ranks[triple.First];
        room[starts[first]++] = SortKey(first, triple.RelationIndex, ranks[triple.Second]);
    }
    // Each start has moved to the end of its group, which is the start of the next.
    std::uint64_t* groupStart = room;
    for (std::size_t rank = 0; rank < groups; ++rank) {
        std::uint64_t* groupEnd = room + starts[rank];
        if (groupEnd - groupStart <= 16) {
            InsertionSort(groupStart, groupEnd);
        } else {
            boost::sort::pdqsort_branchless(groupStart, groupEnd);
        }
        groupStart = groupEnd;
    }
    std::size_t kept = 0;
    for (std::size_t i = 0; i < packed_.size(); ++i) {
        const std::uint64_t key = room[i];
        if (kept > 0 && !looking_ && key == room[i - 1]) {
            continue;
        }
        packed_[kept++] =
            Pack({static_cast<std::int16_t>(static_cast<int>(key >> 16 & 0xFFFF) + INT16_MIN),
                  byRank[key >> 32 & 0xFFFF], byRank[key & 0xFFFF]});
    }
    packed_.resize(kept);
    settledAdds_ = packed_.size();
}

RunError ThesaurusModel::AddTriple(std::int16_t relationIndex, std::string_view first,
                                   std::string_view second) {
    TermId stored = kNoTerm;
    if (RunError error = Terms.Intern(first, stored)) {
        return error;
    }
    return AddTriple(relationIndex, stored, second);
}

RunError ThesaurusModel::AddTriple(std::int16_t relationIndex, TermId first,
                                   std::string_view second) {
    Triple triple{relationIndex, first, kNoTerm};
    if (RunError error = Terms.Intern(second, triple.Second)) {
        return error;
    }
    return Triples.Add(triple);
}

namespace {

RunError WriteLongLine(Sink& sink, std::string_view first, std::string_view code,
                       std::string_view second, CodeLocation location) {
    try {
        std::string line;
        line.reserve(first.size() + code.size() + second.size() + 4);
        line.append(first).append(1, kFieldSeparator).append(code);
        line.append(1, kFieldSeparator).append(second).append("\r\n");
        if (!sink.Write(line)) {
            return {RunErrorCode::DiskWrite, location};
        }
        return {};
    } catch (const std::bad_alloc&) {
        return OutOfMemory(location);
    }
}

}  // namespace

RunError WriteLineThrough(Sink& sink, std::string_view first, std::string_view code,
                          std::string_view second, CodeLocation location) {
    // Lines of the usual length are put together on the stack.
    char line[kShortLine];
    const std::size_t size = first.size() + code.size() + second.size() + 4;
    if (size > sizeof line) {
        return WriteLongLine(sink, first, code, second, location);
    }
    PutLine(line, first, code, second);
    if (!sink.Write(std::string_view(line, size))) {
        return {RunErrorCode::DiskWrite, location};
    }
    return {};
}

RunError WriteTriple(Sink& sink, const ThesaurusModel& model, const Triple& triple,
                     CodeLocation location) {
    return WriteLine(sink, model.Terms.TextOf(triple.First),
                     model.Relations.CodeOf(triple.RelationIndex),
                     model.Terms.TextOf(triple.Second), location);
}

}  // namespace tagloom
