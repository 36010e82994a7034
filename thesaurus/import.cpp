#include "thesaurus/import.h"

#include <new>
#include <string>

namespace tagloom {

namespace {

constexpr std::int16_t kScopeNote = 1;
constexpr std::int16_t kHistoryNote = 7;

// Wraps the reader so that every read is checked where it happens. Lines are views, valid
// until the next read; the strings a block needs after reading on are copied into buffers
// kept from block to block.
class DumpReader {
  public:
    explicit DumpReader(LineReader& reader) : reader_(reader) {}

    // False when the input is at its end or a read failed; Failed() tells which.
    bool Next(std::string_view& line) {
        return reader_.ReadLine(line, spill_) && reader_.Error() == 0;
    }
    bool Failed() const { return reader_.Error() != 0; }

    // Buffers for the lines of a block, reused by every block.
    std::string First;
    std::string Code;
    std::string Marked;

  private:
    LineReader& reader_;
    std::string spill_;
};

RunError ReadFailure() {
    return {RunErrorCode::DiskRead, CodeLocation::ReadDumpLine};
}

// The "ADD" line has been read.
RunError ReadAddBlock(DumpReader& dump, ThesaurusModel& model) {
    std::string_view line;
    if (!dump.Next(line)) {
        return dump.Failed() ? ReadFailure() : RunError{};
    }
    TermId stored = kNoTerm;
    if (RunError error = model.Terms.Intern(line, stored)) {
        return error;
    }
    std::string_view note;
    for (std::int16_t relation : {kScopeNote, kHistoryNote}) {
        while (dump.Next(note) && note != ":") {
            dump.Marked.assign(1, kNoteMark);
            dump.Marked.append(note.substr(0, kLineLimit - 1));
            if (RunError error = model.AddTriple(relation, stored, dump.Marked)) {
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
    std::string_view line;
    if (!dump.Next(line)) {
        return dump.Failed() ? ReadFailure() : RunError{};
    }
    dump.First.assign(line);
    if (!dump.Next(line)) {
        return dump.Failed() ? ReadFailure() : RunError{};
    }
    dump.Code.assign(line);
    std::string_view second;
    if (!dump.Next(second)) {
        return dump.Failed() ? ReadFailure() : RunError{};
    }
    std::int16_t relation = 0;
    if (RunError error = model.Relations.FindRelation(dump.Code, relation)) {
        return error;
    }
    return model.AddTriple(relation, dump.First, second);
}

}  // namespace

RunError ReadDump(LineReader& reader, ThesaurusModel& model) {
    try {
        DumpReader dump(reader);
        std::string_view line;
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
