// The reading and writing passes of both programs, run over bytes in memory.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "base/sink.h"
#include "tests/support/examples.h"
#include "thesaurus/import.h"
#include "thesaurus/line.h"
#include "thesaurus/model.h"
#include "thesaurus/recip.h"

namespace tagloom {
namespace {

std::string Crlf(const std::vector<std::string>& lines) {
    std::string bytes;
    for (const std::string& line : lines) {
        bytes += line + "\r\n";
    }
    return bytes;
}

using ReadingPass = RunError (*)(LineReader&, ThesaurusModel&);
using WritingPass = RunError (*)(const ThesaurusModel&, Sink&);

std::string Run(RelationTable relations, ReadingPass read, WritingPass write,
                LineReader& reader) {
    ThesaurusModel model(std::move(relations));
    EXPECT_FALSE(read(reader, model));
    StringSink sink;
    EXPECT_FALSE(write(model, sink));
    return sink.Bytes;
}

std::string Import(LineReader& dump) {
    return Run(RelationTable::ForImport(), ReadDump, WriteImportLines, dump);
}

std::string Import(std::string_view dump) {
    LineReader reader(dump);
    return Import(reader);
}

std::string Recip(std::string_view lines) {
    LineReader reader(lines);
    return Run(RelationTable::ForRecip(), ReadThesaurusLines, WriteTriples, reader);
}

TEST(WorkedExamples, ImportThenRecip) {
    const std::string lines = test::Example("fruit.expected.lines");
    EXPECT_EQ(Import(test::Example("fruit.dump")), lines);
    EXPECT_EQ(Recip(lines), test::Example("fruit.expected.recip"));
}

struct Case {
    const char* name;
    std::string input;
    std::vector<std::string> output;
};

TEST(Import, EdgeCases) {
    const std::string longNote(255, 'n');
    const std::vector<Case> cases = {
        {"empty dump", "", {}},
        {"second term only gets an empty note",
         Crlf({"LINK", "Apples", "RT", "Pears"}),
         {"Apples!RT!Pears", "Pears!SN!"}},
        {"add without notes, term is a first term elsewhere",
         Crlf({"ADD", "Apples", ":", ":", "ADD", "Fruit", ":", ":", "LINK", "Apples", "BT",
               "Fruit"}),
         {"Apples!BT!Fruit", "Fruit!SN!"}},
        {"notes in byte order, once each",
         Crlf({"ADD", "A", "zeta", "alpha", "zeta", "Beta", ":", "old", "new", "old", ":"}),
         {"A!SN!Beta", "A!SN!alpha", "A!SN!zeta", "A!HN!new", "A!HN!old"}},
        {"note of 255 characters loses its last",
         Crlf({"ADD", "A", longNote, ":", ":"}),
         {"A!SN!" + longNote.substr(0, 254)}},
        {"new codes after HN in order of first appearance",
         Crlf({"LINK", "A",   "zz", "B", "LINK", "A", "bt",   "B", "LINK", "A", "BT",
               "B",    "ADD", "A",  ":", "h",    ":", "LINK", "A", "zz",   "C"}),
         {"A!BT!B", "A!HN!h", "A!zz!B", "A!zz!C", "A!bt!B", "B!SN!", "C!SN!"}},
        {"repeated link written once",
         Crlf({"LINK", "A", "RT", "B", "LINK", "A", "RT", "B"}),
         {"A!RT!B", "B!SN!"}},
        {"other lines between blocks skipped, cut-off link adds nothing",
         Crlf({"add", "Apples", "", "ADD ", "link", "LINK", "A", "BT"}),
         {}},
        {"tilde: stripped from second terms, tilde terms get no SN line",
         Crlf({"LINK", "A", "RT", "~B", "LINK", "~C", "RT", "D"}),
         {"A!RT!B", "D!SN!", "~C!RT!D"}},
        {"empty term line in an add block comes first",
         Crlf({"ADD", "Z", ":", ":", "ADD", "", "note", ":", ":"}),
         {"!SN!note", "Z!SN!"}},
        {"empty note line", Crlf({"ADD", "A", "", ":", ":"}), {"A!SN!"}},
        {"note lines are not blocks",
         Crlf({"ADD", "A", "LINK", "ADD", ":", ":", "B", "RT", "C"}),
         {"A!SN!ADD", "A!SN!LINK"}},
        {"dump ends inside an add block", Crlf({"ADD", "A", "note"}), {"A!SN!note"}},
        {"add as the last line", Crlf({"LINK", "A", "RT", "B", "ADD"}), {"A!RT!B", "B!SN!"}},
        {"add with term and nothing after it", "ADD\r\nA", {"A!SN!"}},
        {"ctrl-z ends the dump", "ADD\r\nA\r\n:\r\n:\r\n\x1aLINK\r\nA\r\nRT\r\nB\r\n", {"A!SN!"}},
        {"lf alone ends a line as cr lf", "ADD\nA\n:\n:\n", {"A!SN!"}},
        {"last line without line end", "LINK\r\nA\r\nRT\r\nB", {"A!RT!B", "B!SN!"}},
        {"cr alone ends lines", "LINK\rA\rRT\rB\r", {"A!RT!B", "B!SN!"}},
        {"lines sorted by first term across blocks",
         Crlf({"LINK", "b", "RT", "a", "LINK", "B", "RT", "A", "ADD", "a", "x", ":", ":"}),
         {"A!SN!", "B!RT!A", "a!SN!x", "b!RT!a"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Import(c.input), Crlf(c.output)) << c.name;
    }
}

// Lines are read many at a time, and from a file through a buffer that the next lines reuse;
// a link block may lie whole among the lines at hand or run on into the next ones. Skipped
// lines in front move every block across those seams.
TEST(Import, LinkBlocksReadTheSameWhereverTheyLie) {
    std::vector<std::string> blocks;
    std::vector<std::string> expected;
    for (int i = 0; i < 100; ++i) {
        const std::string first = "term " + std::to_string(1000 + i);
        const std::string second = "term " + std::to_string(2000 + i);
        blocks.insert(blocks.end(), {"LINK", first, i % 2 ? "BT" : "RT", second});
        expected.push_back(first + (i % 2 ? "!BT!" : "!RT!") + second);
    }
    for (int i = 0; i < 100; ++i) {
        expected.push_back("term " + std::to_string(2000 + i) + "!SN!");
    }
    for (int skipped = 0; skipped < 4; ++skipped) {
        std::vector<std::string> lines(static_cast<std::size_t>(skipped), "skipped");
        lines.insert(lines.end(), blocks.begin(), blocks.end());
        const std::string dump = Crlf(lines);
        EXPECT_EQ(Import(dump), Crlf(expected)) << skipped;
        const int fd = memfd_create("dump", MFD_CLOEXEC);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(write(fd, dump.data(), dump.size()), static_cast<ssize_t>(dump.size()));
        for (std::size_t bufferSize : {64, 1000}) {
            ASSERT_EQ(lseek(fd, 0, SEEK_SET), 0);
            LineReader reader(fd, bufferSize);
            EXPECT_EQ(Import(reader), Crlf(expected)) << skipped << " " << bufferSize;
        }
        close(fd);
    }
}

TEST(Recip, EdgeCases) {
    const std::vector<Case> cases = {
        {"empty input", "", {}},
        {"both directions present and a repeated line",
         Crlf({"A!BT!B", "B!NT!A", "A!BT!B"}),
         {"A!BT!B", "B!NT!A"}},
        {"related to itself", Crlf({"A!RT!A"}), {"A!RT!A"}},
        {"use and used for",
         Crlf({"A!USE!B", "C!UF!D"}),
         {"A!USE!B", "B!UF!A", "C!UF!D", "D!USE!C"}},
        {"no reciprocal for notes, empty, unknown and lower-case codes",
         Crlf({"A!SN!n", "A!HN!h", "A!!x", "A!bt!B", "A!XX!B"}),
         {"A!!x", "A!SN!n", "A!HN!h", "A!bt!B", "A!XX!B"}},
        {"HN is a new code here, ordered by first appearance",
         Crlf({"A!zz!B", "A!HN!C"}),
         {"A!zz!B", "A!HN!C"}},
        {"line without separator and empty line", Crlf({"Apples", ""}), {"!!", "Apples!!"}},
        {"plus is part of a term", Crlf({"A!NT!B+C"}), {"A!NT!B+C", "B+C!BT!A"}},
        {"separator inside the second term moves into the first",
         Crlf({"A!BT!B!C"}),
         {"A!BT!B!C", "B!C!NT!A"}},
        {"unsorted input comes out sorted",
         Crlf({"Pears!SN!", "Apples!RT!Pears", "Apples!SN!x"}),
         {"Apples!SN!x", "Apples!RT!Pears", "Pears!SN!", "Pears!RT!Apples"}},
        {"empty second term of a term relation", Crlf({"A!BT!"}), {"!NT!A", "A!BT!"}},
        {"ctrl-z and long lines",
         std::string(300, 'a') + "!RT!b\r\nC!RT!D\r\n\x1a"
                                 "E!RT!F\r\n",
         {"C!RT!D", "D!RT!C", std::string(255, 'a') + "!!"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Recip(c.input), Crlf(c.output)) << c.name;
    }
}

// A sink that takes a few writes and then fails, as a full disk does.
class FailingSink : public Sink {
  public:
    explicit FailingSink(int writes) : writes_(writes) {}
    bool Write(std::string_view) override { return writes_-- > 0; }

  private:
    int writes_;
};

TEST(Passes, StopAtTheFirstFailedWrite) {
    ThesaurusModel model(RelationTable::ForImport());
    const std::string bytes = test::Example("fruit.dump");
    LineReader dump(bytes);
    ASSERT_FALSE(ReadDump(dump, model));
    FailingSink afterTriple(1);
    RunError error = WriteImportLines(model, afterTriple);
    EXPECT_EQ(error.Code, RunErrorCode::DiskWrite);
    FailingSink atTermLine(4);
    EXPECT_EQ(WriteImportLines(model, atTermLine).Location, CodeLocation::WriteTermLine);
    FailingSink recipSink(0);
    EXPECT_EQ(WriteTriples(model, recipSink).Code, RunErrorCode::DiskWrite);
}

// Hands the bytes on by Write only, as every sink without room of its own takes them.
class WriteOnlySink : public Sink {
  public:
    explicit WriteOnlySink(Sink& to) : to_(to) {}
    bool Write(std::string_view bytes) override { return to_.Write(bytes); }

  private:
    Sink& to_;
};

// Lines put together in the buffer of a descriptor sink come out as the same bytes, and a
// write that fails fails at the same line, as when each line is handed over by Write.
TEST(Passes, LinesInTheSinksBufferAreWrittenAsByWrite) {
    ThesaurusModel model(RelationTable::ForImport());
    const std::string bytes = test::Example("fruit.dump");
    LineReader dump(bytes);
    ASSERT_FALSE(ReadDump(dump, model));
    for (const WritingPass pass : {WriteImportLines, WriteTriples}) {
        for (const std::size_t bufferSize : {1, 7, 16, 40, 100, 4096}) {
            auto written = [&](bool room) {
                FILE* file = std::tmpfile();
                EXPECT_NE(file, nullptr);
                {
                    FdSink sink(fileno(file), bufferSize);
                    WriteOnlySink byWrite(sink);
                    EXPECT_FALSE(pass(model, room ? static_cast<Sink&>(sink) : byWrite));
                    EXPECT_TRUE(sink.Flush());
                }
                std::string back;
                std::rewind(file);
                for (int c; (c = std::fgetc(file)) != EOF;) {
                    back.push_back(static_cast<char>(c));
                }
                std::fclose(file);
                return back;
            };
            EXPECT_EQ(written(true), written(false)) << bufferSize;
            EXPECT_FALSE(written(true).empty());
            auto failure = [&](bool room) {
                FILE* full = std::fopen("/dev/full", "w");
                EXPECT_NE(full, nullptr);
                FdSink sink(fileno(full), bufferSize);
                WriteOnlySink byWrite(sink);
                const RunError error = pass(model, room ? static_cast<Sink&>(sink) : byWrite);
                std::fclose(full);
                return std::pair(error.Code, error.Location);
            };
            EXPECT_EQ(failure(true), failure(false)) << bufferSize;
        }
    }
}

TEST(Passes, FullListsEndWithErrorTwoHundredFourteen) {
    std::string dump;
    for (std::size_t i = 0; i <= kListCapacity; ++i) {
        dump += "ADD\r\nterm" + std::to_string(i) + "\r\n:\r\n:\r\n";
    }
    ThesaurusModel import(RelationTable::ForImport());
    LineReader dumpReader(dump);
    EXPECT_EQ(ReadDump(dumpReader, import).Code, RunErrorCode::CollectionOverflow);
    EXPECT_EQ(import.Terms.Count(), kListCapacity);

    // Every line with its reciprocal: half the lines fill the set.
    std::string lines;
    for (std::size_t i = 0; i < kListCapacity / 2 + 1; ++i) {
        lines += "a!RT!" + std::to_string(i) + "\r\n";
    }
    ThesaurusModel recip(RelationTable::ForRecip());
    LineReader lineReader(lines);
    EXPECT_EQ(ReadThesaurusLines(lineReader, recip).Code, RunErrorCode::CollectionOverflow);
}

}  // namespace
}  // namespace tagloom
