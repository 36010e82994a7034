#include "thesaurus/import.h"

#include <algorithm>
#include <array>
#include <new>
#include <string>

namespace tagloom {

namespace {

constexpr std::int16_t kScopeNote = 1;
constexpr std::int16_t kHistoryNote = 7;

// A line kept while the lines after it are read. Lines hold at most kLineLimit characters.
class KeptLine {
  public:
    void Keep(std::string_view line) {
        size_ = line.size();
        CopyBytes(bytes_.data(), line);
    }
    // mark, then as much of the line as fits.
    void KeepMarked(char mark, std::string_view line) {
        bytes_[0] = mark;
        const std::string_view taken = line.substr(0, kLineLimit - 1);
        CopyBytes(bytes_.data() + 1, taken);
        size_ = 1 + taken.size();
    }
    std::string_view View() const { return {bytes_.data(), size_}; }

  private:
    std::array<char, kLineLimit> bytes_;
    std::size_t size_ = 0;
};

// Wraps the reader so that every read is checked where it happens. Lines are views, valid
// until the next read; what a block needs after reading on is kept in buffers that serve
// every block.
class DumpReader {
  public:
    explicit DumpReader(LineReader& reader) : reader_(reader) {}

    // False when the input is at its end or a read failed; Failed() tells which.
    bool Next(std::string_view& line) {
        if (next_ == count_ && !Refill()) {
            return false;
        }
        line = lines_[next_++];
        return true;
    }
    bool Failed() const { return reader_.Error() != 0; }
    // How many lines the next reads take from the lines at hand, which stay valid together.
    std::size_t LinesAtHand() const { return count_ - next_; }

    KeptLine First;
    KeptLine Code;
    KeptLine Note;

  private:
    // Takes the next lines from the reader, many at a time; false at the end or when the only
    // line taken ended in a failed read.
    bool Refill() {
        next_ = 0;
        count_ = reader_.ReadLines(lines_.data(), lines_.size(), spill_);
        if (reader_.Error() != 0) {
            count_ = 0;
        }
        return count_ > 0;
    }

    LineReader& reader_;
    std::string spill_;
    std::array<std::string_view, 64> lines_;
    std::size_t next_ = 0;
    std::size_t count_ = 0;
};

RunError ReadFailure() {
    return {RunErrorCode::DiskRead, CodeLocation::ReadDumpLine};
}

// What a read that took no line means: the input's end, where a block cut off adds nothing,
// or a failed read.
RunError NoLine(const DumpReader& dump) {
    return dump.Failed() ? ReadFailure() : RunError{};
}

// The "ADD" line has been read.
RunError ReadAddBlock(DumpReader& dump, ThesaurusModel& model) {
    std::string_view line;
    if (!dump.Next(line)) {
        return NoLine(dump);
    }
    TermId stored = kNoTerm;
    if (RunError error = model.Terms.Intern(line, stored)) {
        return error;
    }
    std::string_view note;
    for (std::int16_t relation : {kScopeNote, kHistoryNote}) {
        while (dump.Next(note) && note != ":") {
            dump.Note.KeepMarked(kNoteMark, note);
            if (RunError error = model.AddTriple(relation, stored, dump.Note.View())) {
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
    std::string_view first;
    std::string_view code;
    std::string_view second;
    if (dump.LinesAtHand() >= 3) {
        // The whole block is at hand, where its lines stay valid together: used where they lie.
        dump.Next(first);
        dump.Next(code);
        dump.Next(second);
    } else {
        std::string_view line;
        if (!dump.Next(line)) {
            return NoLine(dump);
        }
        dump.First.Keep(line);
        if (!dump.Next(line)) {
            return NoLine(dump);
        }
        dump.Code.Keep(line);
        if (!dump.Next(second)) {
            return NoLine(dump);
        }
        first = dump.First.View();
        code = dump.Code.View();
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
        return NoLine(dump);
    } catch (const std::bad_alloc&) {
        return {RunErrorCode::HeapOverflow, CodeLocation::ReadDump};
    }
}

RunError WriteImportLines(const ThesaurusModel& model, Sink& sink) {
    const TermStore& terms = model.Terms;
    // A stored string that is a term, not a note, and is no triple's first term.
    auto writeTermLine = [&](std::uint16_t rank) -> RunError {
        std::string_view text = terms.TextOf(terms.AtRank(rank));
        if (text.front() == kNoteMark) {
            return {};
        }
        return WriteLine(sink, text, "SN", "", CodeLocation::WriteTermLine);
    };
    // The terms before rank have their lines; none (rank 0) comes before every string.
    std::uint16_t rank = 1;
    const auto triplesEnd = model.Triples.end();
    const std::uint16_t* const ranks = terms.Ranks();  // settled by the walk's start
    for (auto at = model.Triples.begin(); at != triplesEnd; ++at) {
        at.FetchAhead(triplesEnd);
        const Triple triple = *at;
        const std::uint16_t first = ranks[triple.First];
        for (; rank < first; ++rank) {
            if (RunError error = writeTermLine(rank)) {
                return error;
            }
        }
        rank += rank == first;
        std::string_view second = terms.TextOf(triple.Second);
        if (!second.empty() && second.front() == kNoteMark) {
            second.remove_prefix(1);
        }
        if (RunError error = WriteLine(sink, terms.TextOf(triple.First),
                                       model.Relations.CodeOf(triple.RelationIndex), second,
                                       CodeLocation::WriteTripleLine)) {
            return error;
        }
    }
    for (; rank <= terms.Count(); ++rank) {
        if (RunError error = writeTermLine(rank)) {
            return error;
        }
    }
    return {};
}

}  // namespace tagloom
