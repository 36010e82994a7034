#include "thesaurus/model.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <tuple>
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

}  // namespace

namespace {
constexpr std::size_t kWalkedRows = 8;
}  // namespace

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
        // The start rows hold the usual codes: a short walk finds them.
        const std::size_t walk = std::min(entries_.size(), kWalkedRows);
        for (std::size_t i = 0; i < walk; ++i) {
            if (entries_[i].Code == code) {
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

namespace {

// Labels lie in 1 .. kTopLabel; 0 is kept for none. A string added after the last one steps
// a fixed way up, so that input in order does not halve the room each time.
constexpr std::uint64_t kTopLabel = std::uint64_t{1} << 62;
constexpr std::uint64_t kAppendStep = std::uint64_t{1} << 40;

// A label strictly between low and high, or 0 when there is none.
std::uint64_t LabelBetween(std::uint64_t low, std::uint64_t high, bool last) {
    if (high - low < 2) {
        return 0;
    }
    if (last && high - low > kAppendStep) {
        return low + kAppendStep;
    }
    return low + (high - low) / 2;
}

}  // namespace

TermStore::TermStore() : order_(TextOrder{this}) {
    texts_.emplace_back();  // none
    labels_.push_back(0);
    slots_.resize(kSlots);
}

std::string_view TermStore::Keep(std::string_view text) {
    constexpr std::size_t kChunkSize = 64 * 1024;
    char* copy = nullptr;
    if (text.size() > kChunkSize) {
        // A chunk of its own; the current chunk stays in use.
        copy = chunks_.emplace_back(std::make_unique<char[]>(text.size())).get();
    } else {
        if (room_ < text.size()) {
            free_ = chunks_.emplace_back(std::make_unique<char[]>(kChunkSize)).get();
            room_ = kChunkSize;
        }
        copy = free_;
        free_ += text.size();
        room_ -= text.size();
    }
    std::memcpy(copy, text.data(), text.size());
    return {copy, text.size()};
}

TermStore::Slot* TermStore::FindSlot(std::string_view text, std::size_t hash) {
    const auto tag = static_cast<std::uint16_t>(hash >> 48);
    for (std::size_t at = hash & (kSlots - 1);; at = (at + 1) & (kSlots - 1)) {
        Slot& slot = slots_[at];
        if (slot.Id == kNoTerm || (slot.Hash == tag && texts_[slot.Id] == text)) {
            return &slot;
        }
    }
}

void TermStore::Relabel() {
    const std::uint64_t spacing = kTopLabel / (order_.Count() + 2);
    std::uint64_t label = 0;
    for (TermId id : order_) {
        label += spacing;
        labels_[id] = label;
    }
}

RunError TermStore::Intern(std::string_view text, TermId& id) {
    id = kNoTerm;
    if (text.empty()) {
        return {};
    }
    try {
        const std::size_t hash = std::hash<std::string_view>()(text);
        Slot* slot = FindSlot(text, hash);
        if (slot->Id != kNoTerm) {
            id = slot->Id;
            return {};
        }
        if (order_.Count() >= kListCapacity) {
            return Overflow(CodeLocation::InternString);
        }
        Sequence::Position at;
        order_.Find(text, at);
        auto labelHere = [&]() {
            const TermId* before = order_.Before(at);
            const TermId* after = order_.At(at);
            return LabelBetween(before != nullptr ? labels_[*before] : 0,
                                after != nullptr ? labels_[*after] : kTopLabel + 1,
                                after == nullptr);
        };
        std::uint64_t label = labelHere();
        if (label == 0) {
            Relabel();
            label = labelHere();
        }
        const TermId added = static_cast<TermId>(texts_.size());
        texts_.push_back(Keep(text));
        labels_.push_back(label);
        order_.InsertAt(at, added);
        *slot = {static_cast<std::uint16_t>(hash >> 48), added};
        id = added;
        return {};
    } catch (const std::bad_alloc&) {
        return OutOfMemory(CodeLocation::InternString);
    }
}

RunError TripleSet::Add(const Triple& triple) {
    try {
        const LinkOrder order{&terms_};
        const Link link{triple.RelationIndex, triple.Second};
        if (triple.First >= small_.size()) {
            small_.resize(triple.First + 1);
        }
        if (triple.First < large_.size() && large_[triple.First] != nullptr) {
            LargeGroup& group = *large_[triple.First];
            LargeGroup::Position at;
            if (group.Find(link, at)) {
                return {};  // an equal triple is present: the new one is discarded
            }
            if (count_ >= kListCapacity) {
                return Overflow(CodeLocation::AddTriple);
            }
            group.InsertAt(at, link);
            ++count_;
            return {};
        }
        std::vector<Link>& group = small_[triple.First];
        if (group.capacity() == 0) {
            group.reserve(4);  // most terms have a few relations
        }
        auto at = std::lower_bound(group.begin(), group.end(), link, order);
        if (at != group.end() && !order(link, *at)) {
            return {};  // an equal triple is present: the new one is discarded
        }
        if (count_ >= kListCapacity) {
            return Overflow(CodeLocation::AddTriple);
        }
        group.insert(at, link);
        ++count_;
        if (group.size() > kSmallGroup) {
            auto large = std::make_unique<LargeGroup>(order);
            for (const Link& each : group) {
                LargeGroup::Position end;
                large->Find(each, end);
                large->InsertAt(end, each);
            }
            if (triple.First >= large_.size()) {
                large_.resize(triple.First + 1);
            }
            large_[triple.First] = std::move(large);
            std::vector<Link>().swap(group);
        }
        return {};
    } catch (const std::bad_alloc&) {
        return OutOfMemory(CodeLocation::AddTriple);
    }
}

std::pair<const std::vector<TripleSet::Link>*, std::size_t> TripleSet::RunsOf(TermId first) const {
    if (first < large_.size() && large_[first] != nullptr) {
        const auto& blocks = large_[first]->Blocks();
        return {blocks.data(), blocks.size()};
    }
    if (first < small_.size()) {
        return {&small_[first], 1};
    }
    return {nullptr, 0};
}

TripleSet::Iterator::Iterator(const TripleSet* set) : set_(set), none_(true), done_(false) {
    std::tie(runs_, runCount_) = set_->RunsOf(kNoTerm);
    Settle();
}

void TripleSet::Iterator::Settle() {
    for (;;) {
        while (run_ < runCount_ && link_ == runs_[run_].size()) {
            ++run_;
            link_ = 0;
        }
        if (run_ < runCount_) {
            return;
        }
        if (none_) {
            none_ = false;
            term_ = set_->terms_.begin();
        } else {
            ++term_;
        }
        if (term_ == set_->terms_.end()) {
            done_ = true;
            return;
        }
        first_ = *term_;
        std::tie(runs_, runCount_) = set_->RunsOf(first_);
        run_ = 0;
        link_ = 0;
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

RunError WriteLine(ByteSink& sink, std::string_view first, std::string_view code,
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

RunError WriteTriple(ByteSink& sink, const ThesaurusModel& model, const Triple& triple,
                     CodeLocation location) {
    return WriteLine(sink, model.Terms.TextOf(triple.First),
                     model.Relations.CodeOf(triple.RelationIndex),
                     model.Terms.TextOf(triple.Second), location);
}

}  // namespace tagloom
