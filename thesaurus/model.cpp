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

RunError TermStore::Intern(std::string_view text, const std::string*& stored) {
    stored = nullptr;
    if (text.empty()) {
        return {};
    }
    try {
        auto place = strings_.lower_bound(text);
        if (place != strings_.end() && *place == text) {
            stored = &*place;
            return {};
        }
        if (strings_.size() >= kListCapacity) {
            return Overflow(CodeLocation::InternString);
        }
        stored = &*strings_.emplace_hint(place, text);
        return {};
    } catch (const std::bad_alloc&) {
        return OutOfMemory(CodeLocation::InternString);
    }
}

bool TripleOrder::operator()(const Triple& a, const Triple& b) const {
    if (a.First != b.First) {
        int order = TextOf(a.First).compare(TextOf(b.First));
        if (order != 0) {
            return order < 0;
        }
    }
    if (a.RelationIndex != b.RelationIndex) {
        return a.RelationIndex < b.RelationIndex;
    }
    return a.Second != b.Second && TextOf(a.Second) < TextOf(b.Second);
}

RunError TripleSet::Add(const Triple& triple) {
    try {
        auto place = triples_.lower_bound(triple);
        if (place != triples_.end() && !TripleOrder()(triple, *place)) {
            return {};  // an equal triple is present
        }
        if (triples_.size() >= kListCapacity) {
            return Overflow(CodeLocation::AddTriple);
        }
        triples_.emplace_hint(place, triple);
        return {};
    } catch (const std::bad_alloc&) {
        return OutOfMemory(CodeLocation::AddTriple);
    }
}

RunError ThesaurusModel::AddTriple(std::int16_t relationIndex, std::string_view first,
                                   std::string_view second) {
    Triple triple{relationIndex, nullptr, nullptr};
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

RunError WriteTriple(ByteSink& sink, const RelationTable& relations, const Triple& triple,
                     CodeLocation location) {
    return WriteLine(sink, TextOf(triple.First), relations.CodeOf(triple.RelationIndex),
                     TextOf(triple.Second), location);
}

}  // namespace tagloom
