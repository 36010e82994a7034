// The in-memory thesaurus of the console programs: relation codes, distinct strings and the
// sorted, duplicate-free set of relations between them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/bytes.h"
#include "base/hash_map.h"
#include "base/sink.h"
#include "thesaurus/line.h"
#include "thesaurus/run_error.h"

namespace tagloom {

// Each of the three lists holds at most this many entries.
inline constexpr std::size_t kListCapacity = 16380;

// A quick hash for the short strings of thesaurus lines, eight bytes at a time.
inline std::uint64_t HashBytes(std::string_view text) {
    auto mix = [](std::uint64_t hash, std::uint64_t word) {
        hash = (hash ^ word) * 0x9E3779B97F4A7C15u;
        return hash ^ hash >> 32;
    };
    const char* at = text.data();
    std::size_t left = text.size();
    std::uint64_t hash = mix(0, left);
    std::uint64_t word = 0;
    for (; left >= sizeof word; left -= sizeof word, at += sizeof word) {
        std::memcpy(&word, at, sizeof word);
        hash = mix(hash, word);
    }
    if (left > 0 && text.size() >= sizeof word) {
        // The last eight bytes, overlapping the ones taken.
        std::memcpy(&word, text.data() + text.size() - sizeof word, sizeof word);
        hash = mix(hash, word);
    } else if (left > 0) {
        word = 0;
        for (std::size_t i = 0; i < left; ++i) {
            word = word << 8 | static_cast<unsigned char>(at[i]);
        }
        hash = mix(hash, word);
    }
    return hash;
}

// Whether a and b hold the same bytes; compares short strings a word at a time in place.
inline bool SameBytes(std::string_view a, std::string_view b) {
    const std::size_t size = a.size();
    if (size != b.size()) {
        return false;
    }
    auto word = [](const char* at) {
        std::uint64_t value;
        std::memcpy(&value, at, sizeof value);
        return value;
    };
    if (size >= 8) {
        // Whole words from the front, then the last eight bytes, which may overlap them.
        for (std::size_t at = 0; at + 8 < size; at += 8) {
            if (word(a.data() + at) != word(b.data() + at)) {
                return false;
            }
        }
        return word(a.data() + size - 8) == word(b.data() + size - 8);
    }
    for (std::size_t at = 0; at < size; ++at) {
        if (a[at] != b[at]) {
            return false;
        }
    }
    return true;
}

// HashBytes for the hash tables, which look strings up by view.
struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return HashBytes(text); }
};

// Relation codes in the order in which a term's relations are written, each with the index
// of the relation going the other way.
class RelationTable {
  public:
    struct Entry {
        std::string Code;
        std::int16_t Reciprocal;
    };

    // The rows thesimport starts with: "", SN, USE, UF, BT, NT, RT, HN.
    static RelationTable ForImport();
    // The rows thesrecip starts with: the same without HN.
    static RelationTable ForRecip();

    // The index of the entry whose code equals code byte for byte; a code not yet present is
    // appended without a reciprocal. Fails only when the table is full or memory runs out.
    RunError FindRelation(std::string_view code, std::int16_t& index) {
        // The start rows hold the usual codes: one look finds most of them.
        if (const std::uint32_t packed = ShortCode(code); packed != kLongCode) {
            if (const std::uint8_t row = walkedByHash_[ShortCodeHash(packed)];
                row != 0 && walked_[row - 1] == packed) {
                index = static_cast<std::int16_t>(row - 1);
                return {};
            }
        }
        return FindOtherRelation(code, index);
    }
    // -1 when index lies outside the table.
    std::int16_t ReciprocalOf(int index) const;

    const std::string& CodeOf(std::int16_t index) const { return entries_[index].Code; }
    std::size_t Count() const { return entries_.size(); }

  private:
    explicit RelationTable(std::vector<Entry> entries);
    // FindRelation for a code that one look does not find.
    RunError FindOtherRelation(std::string_view code, std::int16_t& index);

    // A code of at most three bytes as one number, its size in the high byte; a longer code
    // is none of these numbers.
    static constexpr std::uint32_t kLongCode = 0xFFFFFFFFu;
    static std::uint32_t ShortCode(std::string_view code) {
        auto byte = [&code](std::size_t i) {
            return std::uint32_t{static_cast<unsigned char>(code[i])};
        };
        switch (code.size()) {
            case 0:
                return 0;
            case 1:
                return 1u << 24 | byte(0) << 16;
            case 2:
                return 2u << 24 | byte(0) << 16 | byte(1) << 8;
            case 3:
                return 3u << 24 | byte(0) << 16 | byte(1) << 8 | byte(2);
            default:
                return kLongCode;
        }
    }
    // Gives each code of the start rows a hash of its own.
    static std::size_t ShortCodeHash(std::uint32_t packed) { return (packed * 0x27D4EB2Fu) >> 27; }
    // Notes the code of a new entry among the walked ones.
    void Walk(std::size_t index);

    std::vector<Entry> entries_;
    // The codes of the first rows, the usual ones, each as a number of its bytes and size
    // (none for a longer code), and for each hash of such a number the first of those rows
    // that has it, plus one: most codes are found by one look and one comparison.
    std::array<std::uint32_t, 8> walked_{};
    std::size_t walkedCount_ = 0;
    std::array<std::uint8_t, 32> walkedByHash_{};
    // Finds a code without a walk through a long table; codes are unique, so the first equal
    // entry is the only one.
    HashMap<std::string, std::int16_t, TextHash, std::equal_to<>> byCode_;
};

// A small table of the different keys of a range being sorted and how often each comes.
struct KeyCounts {
    static constexpr unsigned kSlotBits = 10;
    struct Slot {
        std::uint64_t Key = 0;
        std::uint32_t Count = 0;  // 0 for an empty slot
    };
    std::array<Slot, std::size_t{1} << kSlotBits> Slots{};
    std::array<std::uint16_t, (std::size_t{1} << kSlotBits) / 2> Used{};
    // The slot of each entry's key, by the entry's place in the range.
    std::array<std::uint16_t, kListCapacity> EntrySlots;
};

// A reference to a string of the TermStore: 1 to its count; 0 is none, the empty string.
using TermId = std::uint16_t;
inline constexpr TermId kNoTerm = 0;

// Distinct non-empty strings, each stored once until the store goes away, kept in order byte
// by byte as unsigned values, a prefix before the longer string.
//
// Both programs read all their input before they write anything, so a string is only hashed
// while it is added; the order is settled once, on the first walk after strings were added.
// Everything settling needs is reserved with the first string, so it cannot run out of memory.
class TermStore {
  public:
    TermStore() = default;
    TermStore(const TermStore&) = delete;
    TermStore& operator=(const TermStore&) = delete;

    // The stored copy of text, added when absent; kNoTerm for the empty string.
    RunError Intern(std::string_view text, TermId& id);

    // Tells the store that the string id comes after every string offered before, as a reader
    // of a sorted file finds its terms. When every string has been offered in order, settling
    // takes that order as it is instead of sorting; an offer out of order is not taken.
    void OfferInOrder(TermId id);

    std::string_view TextOf(TermId id) const {
        const Place place = places_[id];
        return {bases_[place.At >> kPlaceBits] + (place.At & kPlaceMask), place.Size};
    }
    // The place of the string in the store order, 1 to Count(); 0 for none, which comes before
    // every string.
    std::uint16_t RankOf(TermId id) const {
        Settle();
        return ranks_[id];
    }
    // The string at that place; kNoTerm for 0.
    TermId AtRank(std::uint16_t rank) const {
        Settle();
        return byRank_[rank];
    }
    // RankOf for every id and AtRank for every rank at once, for walks over many strings; valid
    // until more strings come in.
    const std::uint16_t* Ranks() const {
        Settle();
        return ranks_.data();
    }
    const TermId* ByRank() const {
        Settle();
        return byRank_.data();
    }

    std::size_t Count() const { return places_.size() - 1; }

    // Asks the processor to fetch the place of id, or its bytes once the place is at hand: a
    // walk that knows which strings it takes next asks for them a few steps ahead, so that
    // the loads of many strings overlap.
    void FetchPlace(TermId id) const { __builtin_prefetch(&places_[id]); }
    void FetchText(TermId id) const { __builtin_prefetch(TextOf(id).data()); }

    // Settles the order and lends room for size numbers, at most kListCapacity, that sorting
    // the strings took and leaves free until more strings come in.
    std::uint64_t* SettleAndLend(std::size_t size) const {
        Settle();
        sorting_.resize(size);  // within the reserved room
        return sorting_.data();
    }
    // The ids in store order, position 0 to Count() - 1.
    using Iterator = std::vector<TermId>::const_iterator;
    Iterator begin() const {
        Settle();
        return byRank_.begin() + 1;
    }
    Iterator end() const {
        Settle();
        return byRank_.end();
    }

  private:
    // A string for sorting: some of its bytes as a key in the high bits, its id in the low 16.
    using SortEntry = std::uint64_t;

    // Sorts the strings again when some were added since the last time.
    void Settle() const {
        if (byRank_.size() != places_.size()) {
            SortAll();
        }
    }
    void SortAll() const;
    // Sorts entries whose strings agree in their first depth bytes; keyed entries hold their
    // keys at depth already.
    void SortFrom(SortEntry* first, SortEntry* last, std::size_t depth, bool keyed = false) const;
    // Makes room for a full store, so that neither adding nor settling has to grow anything.
    void Reserve();
    // Where a string lies: the number of its chunk above kPlaceBits of At and its place in
    // the chunk below them, and its size. Chunk 0 holds nothing: the empty string lies there.
    static constexpr unsigned kPlaceBits = 16;
    static constexpr std::uint32_t kPlaceMask = (1u << kPlaceBits) - 1;
    static constexpr std::size_t kChunkSize = std::size_t{1} << kPlaceBits;
    struct Place {
        std::uint32_t At = 0;
        std::uint32_t Size = 0;
    };
    // Copies text into the store's own memory, which stays in place until the store goes.
    Place Keep(std::string_view text) {
        if (text.size() <= kChunkSize - used_) {
            const Place place{chunk_ << kPlaceBits | static_cast<std::uint32_t>(used_),
                              static_cast<std::uint32_t>(text.size())};
            CopyBytes(free_ + used_, text);
            used_ += text.size();
            return place;
        }
        return KeepInNewChunk(text);
    }
    Place KeepInNewChunk(std::string_view text);
    // The string of id, or the one being added under the next id.
    std::string_view TextFor(TermId id) const {
        return id == pendingId_ ? pendingText_ : TextOf(id);
    }

    std::vector<Place> places_{Place{}};  // by id
    std::vector<const char*> bases_{""};  // where each chunk starts
    std::vector<std::unique_ptr<char[]>> chunks_;
    std::uint32_t chunk_ = 0;        // the chunk strings go to, 0 before the first
    char* free_ = nullptr;           // where it starts
    std::size_t used_ = kChunkSize;  // how much of it they fill
    // While a string is added, its id before it is stored, and the string.
    TermId pendingId_ = kNoTerm;
    std::string_view pendingText_;
    // Finds a present string. The table holds only ids and looks their strings up, so it
    // stays small; it is made for a full store with the first string.
    struct IdHash {
        using is_transparent = void;
        using is_avalanching = void;  // HashBytes mixes every bit: no further mixing
        const TermStore* store;
        std::size_t operator()(std::string_view text) const { return HashBytes(text); }
        std::size_t operator()(TermId id) const { return HashBytes(store->TextFor(id)); }
    };
    struct IdEqual {
        using is_transparent = void;
        const TermStore* store;
        // By text: a string is added by inserting its id, which finds an equal string first.
        bool operator()(TermId a, TermId b) const {
            return SameBytes(store->TextFor(a), store->TextFor(b));
        }
        bool operator()(std::string_view a, TermId b) const {
            return SameBytes(a, store->TextFor(b));
        }
        bool operator()(TermId a, std::string_view b) const {
            return SameBytes(store->TextFor(a), b);
        }
    };
    HashSet<TermId, IdHash, IdEqual> ids_{0, IdHash{this}, IdEqual{this}};
    bool reserved_ = false;

    // The strings offered in order, each after the one before it in the store order.
    std::vector<TermId> offered_;
    bool outOfOrder_ = false;  // a string was offered out of order

    // The settled order, up to date while byRank_ holds every string.
    mutable std::vector<TermId> byRank_{kNoTerm};
    mutable std::vector<std::uint16_t> ranks_{0};  // by id
    mutable std::vector<SortEntry> sorting_;
    // Made as each string comes in, while its bytes are at hand, so that sorting starts
    // without a look at the strings: each string's first sort key, by id from 1, and its size
    // by id, as far as it fits.
    std::vector<SortEntry> firstKeys_;
    std::vector<std::uint16_t> sizes_{0};
    // Where sorts of long ranges deal their entries out.
    mutable std::vector<SortEntry> sortingScratch_;
    std::unique_ptr<KeyCounts> keyCounts_;  // for sorting ranges of few different keys
};

// One relation between two strings of a TermStore.
struct Triple {
    std::int16_t RelationIndex;
    TermId First;
    TermId Second;
};

// The relations of a run, sorted by First, then RelationIndex, then Second, each string in
// the store order, and free of duplicates. Like the store, the set settles its order on the
// first walk after it or the store grew: no insertion moves any other entry.
//
// While fewer triples came than the set may hold, they go in as they come, and equal ones
// are dropped when settling; only a set that could be full looks each triple up.
class TripleSet {
  public:
    explicit TripleSet(const TermStore& terms) : terms_(terms) {}
    TripleSet(const TripleSet&) = delete;
    TripleSet& operator=(const TripleSet&) = delete;

    // Adds the triple unless an equal one is present.
    RunError Add(const Triple& triple);

    std::size_t Count() const {
        Settle();
        return packed_.size();
    }

    // Walks the triples in order.
    class Iterator {
      public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = Triple;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = Triple;

        Iterator() = default;
        Triple operator*() const { return Unpack(*packed_); }
        // Asks for the strings of the triples a few steps on, in two steps: the places of the
        // farther ones, the bytes of the nearer ones, so that the loads of a walk that writes
        // them overlap. end is the walk's end.
        void FetchAhead(const Iterator& end) const {
            constexpr std::ptrdiff_t kAhead = 8;
            if (end.packed_ - packed_ > 2 * kAhead) {
                const Triple far = Unpack(packed_[2 * kAhead]);
                terms_->FetchPlace(far.First);
                terms_->FetchPlace(far.Second);
                const Triple near = Unpack(packed_[kAhead]);
                terms_->FetchText(near.First);
                terms_->FetchText(near.Second);
            }
        }
        Iterator& operator++() {
            ++packed_;
            return *this;
        }
        bool operator==(const Iterator& other) const { return packed_ == other.packed_; }

      private:
        friend class TripleSet;
        Iterator(const TermStore* terms, const std::uint64_t* packed)
            : terms_(terms), packed_(packed) {}

        const TermStore* terms_ = nullptr;
        const std::uint64_t* packed_ = nullptr;
    };

    Iterator begin() const {
        Settle();
        return Iterator(&terms_, packed_.data());
    }
    Iterator end() const {
        Settle();
        return Iterator(&terms_, packed_.data() + packed_.size());
    }

  private:
    // The triple as one number that tells it apart from every other triple.
    static std::uint64_t Pack(const Triple& triple) {
        return std::uint64_t{static_cast<std::uint16_t>(triple.RelationIndex)} << 32 |
               std::uint64_t{triple.First} << 16 | triple.Second;
    }
    static Triple Unpack(std::uint64_t packed) {
        return {static_cast<std::int16_t>(packed >> 32 & 0xFFFF),
                static_cast<TermId>(packed >> 16 & 0xFFFF), static_cast<TermId>(packed & 0xFFFF)};
    }

    // Sorts the triples again when some were added, or strings were, since the last time.
    void Settle() const {
        if (settledAdds_ != packed_.size() || settledTerms_ != terms_.Count()) {
            SortAll();
        }
    }
    void SortAll() const;
    void Reserve();
    // Drops the equal triples taken so far and looks up every triple from now on.
    void StartLooking();

    const TermStore& terms_;
    // The triples packed as by Pack: in order once settled, and until looking starts, free of
    // equal ones only then. Settling sorts them in place.
    mutable std::vector<std::uint64_t> packed_;
    // Finds a present triple once looking has started: the packed triples themselves, so that
    // a look-up compares in the table and settling, which moves packed_, leaves it as it is.
    struct PackedHash {
        using is_avalanching = void;
        std::size_t operator()(std::uint64_t packed) const {
            const unsigned __int128 product =
                static_cast<unsigned __int128>(packed) * 0x9E3779B97F4A7C15u;
            return static_cast<std::size_t>(product >> 64 ^ product);
        }
    };
    HashSet<std::uint64_t, PackedHash> present_;
    bool looking_ = false;

    // By rank of First, while settling; no more than kListCapacity triples are ever kept.
    mutable std::vector<std::uint16_t> groupStarts_;
    mutable std::size_t settledAdds_ = 0;             // packed_.size() when last settled
    mutable std::size_t settledTerms_ = 0;
};

// Everything one run of a program builds.
class ThesaurusModel {
  public:
    explicit ThesaurusModel(RelationTable relations)
        : Relations(std::move(relations)), Triples(Terms) {}
    ThesaurusModel(const ThesaurusModel&) = delete;
    ThesaurusModel& operator=(const ThesaurusModel&) = delete;

    // Interns first, then second, and adds the triple.
    RunError AddTriple(std::int16_t relationIndex, std::string_view first, std::string_view second);
    // The same for a first string that is stored already.
    RunError AddTriple(std::int16_t relationIndex, TermId first, std::string_view second);

    RelationTable Relations;
    TermStore Terms;
    TripleSet Triples;
};

// Puts first "!" code "!" second CR LF together at at.
inline void PutLine(char* at, std::string_view first, std::string_view code,
                    std::string_view second) {
    CopyBytes(at, first);
    at += first.size();
    *at++ = kFieldSeparator;
    CopyBytes(at, code);
    at += code.size();
    *at++ = kFieldSeparator;
    CopyBytes(at, second);
    at += second.size();
    *at++ = '\r';
    *at = '\n';
}

// The longest line put together on the stack; longer ones are put together on the heap.
inline constexpr std::size_t kShortLine = 1024;

// WriteLine for a line that the sink has no room for in its buffer, or a long one.
RunError WriteLineThrough(Sink& sink, std::string_view first, std::string_view code,
                          std::string_view second, CodeLocation location);

// Writes first "!" code "!" second CR LF: put together in the sink's buffer when it has room.
inline RunError WriteLine(Sink& sink, std::string_view first, std::string_view code,
                          std::string_view second, CodeLocation location) {
    const std::size_t size = first.size() + code.size() + second.size() + 4;
    if (size <= kShortLine) {
        if (char* const room = sink.Room(size)) {
            PutLine(room, first, code, second);
            return {};
        }
    }
    return WriteLineThrough(sink, first, code, second, location);
}

// Writes the triple as First "!" the code of its relation "!" Second CR LF.
RunError WriteTriple(Sink& sink, const ThesaurusModel& model, const Triple& triple,
                     CodeLocation location);

}  // namespace tagloom
