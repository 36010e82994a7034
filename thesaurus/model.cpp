#include "thesaurus/model.h"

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
        std::string key(code);
        auto found = byCode_.find(key);
        if (found != byCode_.end()) {
            index = found->second;
            return {};
        }
        if (entries_.size() >= kListCapacity) {
            return Overflow(CodeLocation::AppendRelation);
        }
        index = static_cast<std::int16_t>(entries_.size());
        entries_.push_back({key, -1});
        byCode_.emplace(std::move(key), index);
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
    index_.reserve(kListCapacity);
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
        auto found = index_.find(text);
        if (found != index_.end()) {
            id = found->second;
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
        texts_.emplace_back(text);
        labels_.push_back(label);
        order_.InsertAt(at, added);
        index_.emplace(texts_.back(), added);
        id = added;
        return {};
    } catch (const std::bad_alloc&) {
        return OutOfMemory(CodeLocation::InternString);
    }
}

RunError TripleSet::Add(const Triple& triple) {
    try {
        Sequence::Position at;
        if (triples_.Find(triple, at)) {
            return {};  // an equal triple is present: the new one is discarded
        }
        if (triples_.Count() >= kListCapacity) {
            return Overflow(CodeLocation::AddTriple);
        }
        triples_.InsertAt(at, triple);
        return {};
    } catch (const std::bad_alloc&) {
        return OutOfMemory(CodeLocation::AddTriple);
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
        std::string line;
        line.reserve(first.size() + code.size() + second.size() + 4);
        line.append(first);
        line.push_back(kFieldSeparator);
        line.append(code);
        line.push_back(kFieldSeparator);
        line.append(second);
        line.append("\r\n");
        if (!sink.Write(line)) {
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
