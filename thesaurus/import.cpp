#include "thesaurus/import.h"

#include <new>
#include <string>

namespace tagloom {

namespace {

constexpr std::int16_t kScopeNote = 1;
constexpr std::int16_t kHistoryNote = 7;

// Wraps the reader so that every read is checked where it happens.
class DumpReader {
  public:
    explicit DumpReader(LineReader& reader) : reader_(reader) {}

    // False when the input is at its end or a read failed; Failed() tells which.
    bool Next(std::string& line) {
        if (reader_.AtEnd()) {
            return false;
        }
        reader_.ReadLine(line);
        return reader_.Error() == 0;
    }
    bool Failed() const { return reader_.Error() != 0; }

  private:
    LineReader& reader_;
};

RunError ReadFailure() {
    return {RunErrorCode::DiskRead, CodeLocation::ReadDumpLine};
}

// The "ADD" line has been read.
RunError ReadAddBlock(DumpReader& dump, ThesaurusModel& model) {
    std::string term;
    if (!dump.Next(term)) {
        return dump.Failed() ? ReadFailure() : RunError{};
    }
    TermId stored = kNoTerm;
    if (RunError error = model.Terms.Intern(term, stored)) {
        return error;
    }
    std::string note;
    std::string marked;
    for (std::int16_t relation : {kScopeNote, kHistoryNote}) {
        while (dump.Next(note) && note != ":") {
            marked.assign(1, kNoteMark);
            marked.append(note, 0, kLineLimit - 1);
            if (RunError error = model.AddTriple(relation, term, marked)) {
                return error;
            }
        }
        if (dump.Failed()) {
            return ReadFailure();
        }
    }
    return {};
}

// The "LINK" line has been read. A block cut off by the end of the input adds nothing.
RunError ReadLinkBlock(DumpReader& dump, ThesaurusModel& model) {
    std::string first;
    std::string code;
    std::string second;
    if (!dump.Next(first) || !dump.Next(code) || !dump.Next(second)) {
        return dump.Failed() ? ReadFailure() : RunError{};
    }
    std::int16_t relation = 0;
    if (RunError error = model.Relations.FindRelation(code, relation)) {
        return error;
    }
    return model.AddTriple(relation, first, second);
}

}  // namespace

RunError ReadDump(LineReader& reader, ThesaurusModel& model) {
    try {
        DumpReader dump(reader);
        std::string line;
        while (dump.Next(line)) {
            RunError error;
            if (line == "ADD") {
                error = ReadAddBlock(dump, model);
            } else if (line == "LINK") {
                error = ReadLinkBlock(dump, model);
            }
            if (error) {
                return error;
            }
        }
        return dump.Failed() ? ReadFailure() : RunError{};
    } catch (const std::bad_alloc&) {
        return {RunErrorCode::HeapOverflow, CodeLocation::ReadDump};
    }
}

RunError WriteImportLines(const ThesaurusModel& model, Sink& sink) {
    auto term = model.Terms.begin();
    const auto termsEnd = model.Terms.end();
    // A stored string that is a term, not a note, and is no triple's first term.
    auto writeTermLine = [&](TermId id) -> RunError {
        std::string_view text = model.Terms.TextOf(id);
        if (text.front() == kNoteMark) {
            return {};
        }
        return WriteLine(sink, text, "SN", "", CodeLocation::WriteTermLine);
    };
    for (const Triple& triple : model.Triples) {
        std::string_view second = model.Terms.TextOf(triple.Second);
        if (!second.empty() && second.front() == kNoteMark) {
            second.remove_prefix(1);
        }
        // None (rank 0) comes before every string.
        const std::uint16_t first = model.Terms.RankOf(triple.First);
        for (; term != termsEnd && model.Terms.RankOf(*term) < first; ++term) {
            if (RunError error = writeTermLine(*term)) {
                return error;
            }
        }
        if (term != termsEnd && *term == triple.First) {
            ++term;
        }
        if (RunError error = WriteLine(sink, model.Terms.TextOf(triple.First),
                                       model.Relations.CodeOf(triple.RelationIndex), second,
                                       CodeLocation::WriteTripleLine)) {
            return error;
        }
    }
    for (; term != termsEnd; ++term) {
        if (RunError error = writeTermLine(*term)) {
            return error;
        }
    }
    return {};
}

}  // namespace tagloom
