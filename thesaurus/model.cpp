#include "thesaurus/model.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <new>
#include <utility>

#include "thesaurus/line.h"

namespace tagloom {

namespace {

RunError Overflow(CodeLocation location) {
    return {RunErrorCode::CollectionOverflow, location};
}

RunError OutOfMemory(CodeLocation location) {
    return {RunErrorCode::HeapOverflow, location};
}

constexpr std::size_t kWalkedRows = 8;

std::uint64_t Mix(std::uint64_t hash, std::uint64_t word) {
    hash = (hash ^ word) * 0x9E3779B97F4A7C15u;
    return hash ^ hash >> 32;
}

}  // namespace

std::uint64_t HashBytes(std::string_view text) {
    const char* at = text.data();
    std::size_t left = text.size();
    std::uint64_t hash = Mix(0, left);
    std::uint64_t word = 0;
    for (; left >= sizeof word; left -= sizeof word, at += sizeof word) {
        std::memcpy(&word, at, sizeof word);
        hash = Mix(hash, word);
    }
    if (left > 0 && text.size() >= sizeof word) {
        // The last eight bytes, overlapping the ones taken.
        std::memcpy(&word, text.data() + text.size() - sizeof word, sizeof word);
        hash = Mix(hash, word);
    } else if (left > 0) {
        word = 0;
        for (std::size_t i = 0; i < left; ++i) {
            word = word << 8 | static_cast<unsigned char>(at[i]);
        }
        hash = Mix(hash, word);
    }
    return hash;
}

RelationTable::RelationTable(std::vector<Entry> entries) : entries_(std::move(entries)) {
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        byCode_.emplace(entries_[i].Code, static_cast<std::int16_t>(i));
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

RunError RelationTable::FindRelation(std::string_view code, std::int16_t& index) {
    try {
        // The start rows hold the usual codes: a short walk finds them. Sizes and first bytes
        // tell most codes apart before any comparison of the whole codes.
        const std::size_t walk = std::min(entries_.size(), kWalkedRows);
        for (std::size_t i = 0; i < walk; ++i) {
            const std::string& known = entries_[i].Code;
            if (known.size() == code.size() && (code.empty() || known[0] == code[0]) &&
                known == code) {
                index = static_cast<std::int16_t>(i);
                return {};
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
    texts_.reserve(kListCapacity + 1);
    offered_.reserve(kListCapacity);
    byRank_.reserve(kListCapacity + 1);
    ranks_.reserve(kListCapacity + 1);
    sorting_.reserve(kListCapacity);
    sortingScratch_.reserve(kListCapacity);
    ids_.reserve(kListCapacity);
    reserved_ = true;  // last: a failure above leaves it all to be done again
}

std::string_view TermStore::Keep(std::string_view text) {
    constexpr std::size_t kChunkSize = 64 * 1024;
    char* copy = nullptr;
    if (text.size() > kChunkSize) {
        // A chunk of its own; the current chunk stays in use.
        copy = chunks_.emplace_back(std::make_unique_for_overwrite<char[]>(text.size())).get();
    } else {
        if (room_ < text.size()) {
            free_ = chunks_.emplace_back(std::make_unique_for_overwrite<char[]>(kChunkSize)).get();
            room_ = kChunkSize;
        }
        copy = free_;
        free_ += text.size();
        room_ -= text.size();
    }
    std::memcpy(copy, text.data(), text.size());
    return {copy, text.size()};
}

RunError TermStore::Intern(std::string_view text, TermId& id) {
    id = kNoTerm;
    if (text.empty()) {
        return {};
    }
    try {
        if (!reserved_) {
            Reserve();
        }
        auto found = ids_.find(text);
        if (found != ids_.end()) {
            id = *found;
            return {};
        }
        if (Count() >= kListCapacity) {
            return Overflow(CodeLocation::InternString);
        }
        const TermId added = static_cast<TermId>(texts_.size());
        texts_.push_back(Keep(text));
        ids_.insert(added);  // within the reserved room
        id = added;
        return {};
    } catch (const std::bad_alloc&) {
        return OutOfMemory(CodeLocation::InternString);
    }
}

void TermStore::OfferInOrder(TermId id) {
    if (id == kNoTerm || (!offered_.empty() && !(texts_[offered_.back()] < texts_[id]))) {
        return;
    }
    // Within the reserved room: the offered strings are distinct, so they are never more than
    // the store holds.
    offered_.push_back(id);
}

namespace {

// Sort keys hold this many bytes of a string.
constexpr std::size_t kKeyBytes = 7;
// Ranges this short, or of strings that agree in more bytes than a line holds, are sorted by
// comparing whole strings.
constexpr std::ptrdiff_t kFewStrings = 16;
// Ranges this long are sorted by the bytes of their keys, shorter ones by comparing keys.
constexpr std::ptrdiff_t kManyStrings = 64;

// The kKeyBytes bytes of text from depth on, the first one highest, zeros where text is
// shorter, and in the lowest byte how many of them text has. For strings that agree in their
// first depth bytes, the keys are in the store order, except that strings which also agree in
// all those kKeyBytes bytes get equal keys.
std::uint64_t KeyAt(std::string_view text, std::size_t depth) {
    const std::size_t count = std::min(text.size() - depth, kKeyBytes);
    std::uint64_t key = 0;
    for (std::size_t i = 0; i < kKeyBytes; ++i) {
        key = key << 8 | (i < count ? static_cast<unsigned char>(text[depth + i]) : 0u);
    }
    return key << 8 | count;
}

// Sorts count entries by Key through scratch, which has room for as many: one pass per byte of
// the key, from the lowest; a byte in which all the keys agree takes none.
template <class Entry>
void RadixSort(Entry* entries, Entry* scratch, std::size_t count) {
    std::uint64_t differing = 0;
    for (std::size_t i = 0; i < count; ++i) {
        differing |= entries[i].Key ^ entries[0].Key;
    }
    Entry* from = entries;
    Entry* to = scratch;
    for (unsigned shift = 0; shift < 64; shift += 8) {
        if ((differing >> shift & 0xFF) == 0) {
            continue;
        }
        std::array<std::size_t, 256> starts{};
        for (std::size_t i = 0; i < count; ++i) {
            ++starts[from[i].Key >> shift & 0xFF];
        }
        std::size_t start = 0;
        for (std::size_t& bucket : starts) {
            start += std::exchange(bucket, start);
        }
        for (std::size_t i = 0; i < count; ++i) {
            to[starts[from[i].Key >> shift & 0xFF]++] = from[i];
        }
        std::swap(from, to);
    }
    if (from != entries) {
        std::copy(from, from + count, entries);
    }
}

}  // namespace

void TermStore::SortFrom(SortEntry* first, SortEntry* last, std::size_t depth) const {
    if (last - first < kFewStrings || depth >= kLineLimit) {
        std::sort(first, last, [this](const SortEntry& a, const SortEntry& b) {
            return texts_[a.Id] < texts_[b.Id];
        });
        return;
    }
    for (SortEntry* entry = first; entry != last; ++entry) {
        entry->Key = KeyAt(texts_[entry->Id], depth);
    }
    if (last - first < kManyStrings) {
        std::sort(first, last,
                  [](const SortEntry& a, const SortEntry& b) { return a.Key < b.Key; });
    } else {
        RadixSort(first, sortingScratch_.data(), static_cast<std::size_t>(last - first));
    }
    // Equal keys: the strings go on alike for kKeyBytes bytes (they are distinct, so none ends
    // within them), and the bytes after those decide.
    while (first != last) {
        SortEntry* run = first + 1;
        while (run != last && run->Key == first->Key) {
            ++run;
        }
        if (run - first > 1) {
            SortFrom(first, run, depth + kKeyBytes);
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
        sorting_.resize(count);
        sortingScratch_.resize(count);
        for (std::size_t i = 0; i < count; ++i) {
            sorting_[i] = {0, static_cast<TermId>(i + 1)};
        }
        SortFrom(sorting_.data(), sorting_.data() + count, 0);
        for (std::size_t i = 0; i < count; ++i) {
            byRank_[i + 1] = sorting_[i].Id;
        }
    }
    for (std::size_t rank = 1; rank <= count; ++rank) {
        ranks_[byRank_[rank]] = static_cast<std::uint16_t>(rank);
    }
}

namespace {

// The triple as one number that sorts like it: ranks of First and Second, and the relation
// index shifted so that its signed order holds.
std::uint64_t SortKey(std::uint16_t firstRank, std::int16_t relation, std::uint16_t secondRank) {
    const auto shifted = static_cast<std::uint16_t>(relation - INT16_MIN);
    return std::uint64_t{firstRank} << 32 | std::uint64_t{shifted} << 16 | secondRank;
}

// The triple as one number that tells it apart from every other triple.
std::uint64_t Pack(const Triple& triple) {
    return std::uint64_t{static_cast<std::uint16_t>(triple.RelationIndex)} << 32 |
           std::uint64_t{triple.First} << 16 | triple.Second;
}

Triple Unpack(std::uint64_t packed) {
    return {static_cast<std::int16_t>(packed >> 32 & 0xFFFF),
            static_cast<TermId>(packed >> 16 & 0xFFFF), static_cast<TermId>(packed & 0xFFFF)};
}

}  // namespace

Triple TripleSet::Iterator::operator*() const {
    const std::uint64_t key = *key_;
    return {static_cast<std::int16_t>(static_cast<int>((key >> 16) & 0xFFFF) + INT16_MIN),
            terms_->AtRank(static_cast<std::uint16_t>(key >> 32)),
            terms_->AtRank(static_cast<std::uint16_t>(key & 0xFFFF))};
}

void TripleSet::Reserve() {
    packed_.reserve(kListCapacity);
    order_.reserve(kListCapacity);
    groupStarts_.reserve(kListCapacity + 2);
    present_.reserve(kListCapacity);  // last: an empty bucket array means it is still to be done
}

RunError TripleSet::Add(const Triple& triple) {
    try {
        if (present_.bucket_count() == 0) {
            Reserve();
        }
        const std::uint64_t packed = Pack(triple);
        if (present_.contains(packed)) {
            return {};  // an equal triple is present: the new one is discarded
        }
        if (Count() >= kListCapacity) {
            return Overflow(CodeLocation::AddTriple);
        }
        present_.insert(packed);  // within the reserved room
        packed_.push_back(packed);
        return {};
    } catch (const std::bad_alloc&) {
        return OutOfMemory(CodeLocation::AddTriple);
    }
}

void TripleSet::SortAll() const {
    settledTerms_ = terms_.Count();
    if (packed_.empty()) {
        return;  // nothing to sort, and nothing reserved before the first triple
    }
    // Within the reserved room: nothing here allocates. The triples are grouped by the rank of
    // their first term in one counting pass; then each group, mostly a few triples, is sorted.
    const std::size_t groups = terms_.Count() + 1;
    groupStarts_.assign(groups + 1, 0);
    for (std::uint64_t packed : packed_) {
        ++groupStarts_[terms_.RankOf(Unpack(packed).First) + 1];
    }
    for (std::size_t rank = 1; rank <= groups; ++rank) {
        groupStarts_[rank] += groupStarts_[rank - 1];
    }
    order_.resize(packed_.size());
    for (std::uint64_t packed : packed_) {
        const Triple triple = Unpack(packed);
        const std::uint16_t first = terms_.RankOf(triple.First);
        order_[groupStarts_[first]++] =
            SortKey(first, triple.RelationIndex, terms_.RankOf(triple.Second));
    }
    // Each start has moved to the end of its group, which is the start of the next.
    auto groupStart = order_.begin();
    for (std::size_t rank = 0; rank < groups; ++rank) {
        const auto groupEnd = order_.begin() + groupStarts_[rank];
        std::sort(groupStart, groupEnd);
        groupStart = groupEnd;
    }
}

RunError ThesaurusModel::AddTriple(std::int16_t relationIndex, std::string_view first,
                                   std::string_view second) {
    Triple triple{relationIndex, kNoTerm, kNoTerm};
    if (RunError error = Terms.Intern(first, triple.First)) {
        return error;
    }
    if (RunError error = Terms.Intern(second, triple.Second)) {
        return error;
    }
    return Triples.Add(triple);
}

RunError WriteLine(Sink& sink, std::string_view first, std::string_view code,
                   std::string_view second, CodeLocation location) {
    try {
        // Lines of the usual length are put together on the stack.
        char small[1024];
        std::string large;
        const std::size_t size = first.size() + code.size() + second.size() + 4;
        char* line = small;
        if (size > sizeof small) {
            large.resize(size);
            line = large.data();
        }
        char* at = line;
        auto put = [&at](std::string_view part) {
            if (!part.empty()) {  // an empty view may hold no pointer at all
                std::memcpy(at, part.data(), part.size());
                at += part.size();
            }
        };
        put(first);
        *at++ = kFieldSeparator;
        put(code);
        *at++ = kFieldSeparator;
        put(second);
        put("\r\n");
        if (!sink.Write(std::string_view(line, size))) {
            return {RunErrorCode::DiskWrite, location};
        }
        return {};
    } catch (const std::bad_alloc&) {
        return OutOfMemory(location);
    }
}

RunError WriteTriple(Sink& sink, const ThesaurusModel& model, const Triple& triple,
                     CodeLocation location) {
    return WriteLine(sink, model.Terms.TextOf(triple.First),
                     model.Relations.CodeOf(triple.RelationIndex),
                     model.Terms.TextOf(triple.Second), location);
}

}  // namespace tagloom
