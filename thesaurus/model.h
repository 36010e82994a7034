// The in-memory thesaurus of the console programs: relation codes, distinct strings and the
// sorted, duplicate-free set of relations between them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "thesaurus/run_error.h"
#include "thesaurus/sink.h"
#include "thesaurus/sorted_blocks.h"

namespace tagloom {

// Each of the three lists holds at most this many entries.
inline constexpr std::size_t kListCapacity = 16380;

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
    RunError FindRelation(std::string_view code, std::int16_t& index);
    // -1 when index lies outside the table.
    std::int16_t ReciprocalOf(int index) const;

    const std::string& CodeOf(std::int16_t index) const { return entries_[index].Code; }
    std::size_t Count() const { return entries_.size(); }

  private:
    explicit RelationTable(std::vector<Entry> entries);

    std::vector<Entry> entries_;
    // Finds a code without a walk through a long table; codes are unique, so the first equal
    // entry is the only one.
    struct CodeHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view code) const {
            return std::hash<std::string_view>()(code);
        }
    };
    std::unordered_map<std::string, std::int16_t, CodeHash, std::equal_to<>> byCode_;
};

// A reference to a string of the TermStore: 1 to its count; 0 is none, the empty string.
using TermId = std::uint16_t;
inline constexpr TermId kNoTerm = 0;

// Distinct non-empty strings, each stored once until the store goes away, kept in order byte
// by byte as unsigned values, a prefix before the longer string.
class TermStore {
  public:
    TermStore();
    TermStore(const TermStore&) = delete;
    TermStore& operator=(const TermStore&) = delete;

    // The stored copy of text, added when absent; kNoTerm for the empty string.
    RunError Intern(std::string_view text, TermId& id);

    std::string_view TextOf(TermId id) const { return texts_[id]; }
    // Grows with the place of the string in the store order, so that triples compare by
    // numbers instead of by bytes; 0 for none, which comes before every string.
    std::uint64_t LabelOf(TermId id) const { return labels_[id]; }

    struct TextOrder {
        const TermStore* Store;
        bool operator()(TermId a, TermId b) const { return Store->TextOf(a) < Store->TextOf(b); }
        bool operator()(TermId a, std::string_view b) const { return Store->TextOf(a) < b; }
        bool operator()(std::string_view a, TermId b) const { return a < Store->TextOf(b); }
    };
    using Sequence = SortedBlocks<TermId, TextOrder>;

    std::size_t Count() const { return order_.Count(); }
    // The ids in store order, position 0 to Count() - 1.
    Sequence::Iterator begin() const { return order_.begin(); }
    Sequence::Iterator end() const { return order_.end(); }

  private:
    // Gives every string a new label, evenly spaced, in store order.
    void Relabel();

    // Copies text into the store's own memory, which stays in place until the store goes.
    std::string_view Keep(std::string_view text);

    std::vector<std::string_view> texts_;  // by id, viewing the chunks
    std::vector<std::unique_ptr<char[]>> chunks_;
    char* free_ = nullptr;  // the free end of the last chunk
    std::size_t room_ = 0;
    std::vector<std::uint64_t> labels_;  // by id
    Sequence order_;
    // Finds a present string without a search through the order: open addressing over a
    // table twice the capacity, so that probes stay short.
    struct Slot {
        std::uint16_t Hash;  // the high bits of the hash, to skip most comparisons of texts
        TermId Id;           // kNoTerm: empty
    };
    static constexpr std::size_t kSlots = 32768;
    static_assert(kSlots >= 2 * kListCapacity);
    Slot* FindSlot(std::string_view text, std::size_t hash);
    std::vector<Slot> slots_;
};

// One relation between two strings of a TermStore.
struct Triple {
    std::int16_t RelationIndex;
    TermId First;
    TermId Second;
};

// The relations of a run, sorted by First, then RelationIndex, then Second, each string in
// the store order, and free of duplicates. The triples of each first term are kept apart, each
// group sorted; a group that grows large is kept in blocks, so that an insertion moves the
// entries of one short run only, never the whole set.
class TripleSet {
  private:
    struct Link {
        std::int16_t RelationIndex;
        TermId Second;
    };
    struct LinkOrder {
        const TermStore* Terms;
        bool operator()(const Link& a, const Link& b) const {
            if (a.RelationIndex != b.RelationIndex) {
                return a.RelationIndex < b.RelationIndex;
            }
            return Terms->LabelOf(a.Second) < Terms->LabelOf(b.Second);
        }
    };
    using LargeGroup = SortedBlocks<Link, LinkOrder>;
    // A group of more links than this moves into blocks.
    static constexpr std::size_t kSmallGroup = 256;

  public:
    explicit TripleSet(const TermStore& terms) : terms_(terms) {}
    TripleSet(const TripleSet&) = delete;
    TripleSet& operator=(const TripleSet&) = delete;

    // Adds the triple unless an equal one is present.
    RunError Add(const Triple& triple);

    std::size_t Count() const { return count_; }

    // Walks the triples in order: those without a first term, then the groups in the order of
    // their first terms in the store.
    class Iterator {
      public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = Triple;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = Triple;

        Iterator() = default;
        Triple operator*() const {
            const Link& link = runs_[run_][link_];
            return {link.RelationIndex, first_, link.Second};
        }
        Iterator& operator++() {
            ++link_;
            Settle();
            return *this;
        }
        bool operator==(const Iterator& other) const {
            return done_ == other.done_ && (done_ || (first_ == other.first_ &&
                                                      run_ == other.run_ && link_ == other.link_));
        }

      private:
        friend class TripleSet;
        explicit Iterator(const TripleSet* set);
        // Moves on to the next link, in this group or in the next one that has any.
        void Settle();

        const TripleSet* set_ = nullptr;
        bool none_ = true;  // still in the group without a first term
        bool done_ = true;
        TermStore::Sequence::Iterator term_;
        TermId first_ = kNoTerm;
        // The sorted runs of links of the group of first_, one for a small group.
        const std::vector<Link>* runs_ = nullptr;
        std::size_t runCount_ = 0;
        std::size_t run_ = 0;
        std::size_t link_ = 0;
    };

    Iterator begin() const { return Iterator(this); }
    Iterator end() const { return Iterator(); }

  private:
    // The runs of links of first's group and their number.
    std::pair<const std::vector<Link>*, std::size_t> RunsOf(TermId first) const;

    const TermStore& terms_;
    std::vector<std::vector<Link>> small_;  // by first term; kNoTerm for triples without one
    std::vector<std::unique_ptr<LargeGroup>> large_;  // by first term, where a group grew large
    std::size_t count_ = 0;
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

    RelationTable Relations;
    TermStore Terms;
    TripleSet Triples;
};

// Writes first "!" code "!" second CR LF.
RunError WriteLine(ByteSink& sink, std::string_view first, std::string_view code,
                   std::string_view second, CodeLocation location);

// Writes the triple as First "!" the code of its relation "!" Second CR LF.
RunError WriteTriple(ByteSink& sink, const ThesaurusModel& model, const Triple& triple,
                     CodeLocation location);

}  // namespace tagloom
