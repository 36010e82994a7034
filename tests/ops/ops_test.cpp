#include <gtest/gtest.h>

#include <sys/stat.h>
#include <cerrno>
#include <filesystem>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "base/document_buffer.h"
#include "base/sink.h"
#include "convert/outline.h"
#include "ops/convert.h"
#include "ops/destination.h"
#include "ops/rewrite.h"
#include "tests/support/scratch.h"

namespace tagloom::ops {
namespace {

namespace fs = std::filesystem;

using Scratch = test::ScratchTest;

// One message as the tests compare it.
struct Told {
    std::string Caption;
    std::string Body;
    Icon Kind;
    int Error;
    bool operator==(const Told&) const = default;
    friend void PrintTo(const Told& t, std::ostream* os) {
        *os << t.Caption << " " << t.Body << " (" << t.Error << ")";
    }
};

Told Only(const Outcome& outcome) {
    EXPECT_EQ(outcome.Messages.size(), 1u);
    if (outcome.Messages.empty()) {
        return {};
    }
    const Message& m = outcome.Messages.front();
    return {std::string(m.Text.Caption), m.Body, m.Text.Kind, m.Error};
}

std::vector<Told> All(const Outcome& outcome) {
    std::vector<Told> all;
    for (const Message& m : outcome.Messages) {
        all.push_back({std::string(m.Text.Caption), m.Body, m.Text.Kind, m.Error});
    }
    return all;
}

// Anchoring tells its count before anything is written and a file that could not be made
// after it; auto-link tells its count only for a file written whole, none for an empty page.
TEST_F(Scratch, RewritingTellsCountsAndFailuresInTheWindowsOrder) {
    AnchorList list;
    list.Append({"glossary.htm#apple", "apple"});
    DocumentBuffer page{"An apple, another apple.\r\n"};
    const Told twoAdded{"Anchors added:", "    2", Icon::Information, 0};
    const Told cannotCreate{"Error in creating file:", "/dev/full", Icon::Stop, ENOSPC};

    Placement placement = PlaceAnchorTexts(page, list);
    FileDestination out(PathOf("out.htm"));
    EXPECT_EQ(All(WriteAnchoredCopy(page, placement.Hits, "*", out)), std::vector{twoAdded});
    FileDestination full("/dev/full");
    EXPECT_EQ(All(WriteAnchoredCopy(page, placement.Hits, "*", full)),
              (std::vector{twoAdded, cannotCreate}));

    FileDestination linked(PathOf("linked.htm"));
    EXPECT_EQ(All(LinkDocument(page, list, "page.htm#", "", linked)),
              (std::vector<Told>{{"Links added:", "    2", Icon::Information, 0}}));
    FileDestination linkFull("/dev/full");
    EXPECT_EQ(All(LinkDocument(page, list, "page.htm#", "", linkFull)),
              std::vector{cannotCreate});
    FileDestination empty(PathOf("empty.htm"));
    EXPECT_TRUE(LinkDocument(DocumentBuffer{}, list, "page.htm#", "", empty).Messages.empty());
}

// A heading the full list refuses is told with the list's count, and the list is unchanged.
TEST(Placement, AFullListIsTold) {
    AnchorList list;
    while (list.Append({"t", "x"})) {
    }
    Placement placement = PlaceHeadingAnchors(DocumentBuffer{"<H1>New</H1>"}, "p#", list);
    EXPECT_TRUE(placement.Hits.empty());
    EXPECT_EQ(list.Count(), AnchorList::kMaxCount);
    EXPECT_EQ(All(placement.Told),
              (std::vector<Told>{{"Anchor list full; no more anchors were added:",
                                  CountText(AnchorList::kMaxCount), Icon::Stop, 0}}));
}

const std::string kOutline = "Fruit\r\n\tApples\r\n\tPears\r\n";

// The converters' file outcome: the page and "File converted", or "Could not create file"
// and no notice; a failure of the last write-out, far below the buffer size, counts too.
TEST_F(Scratch, ConvertersTellWhatBecameOfTheFile) {
    DocumentBuffer outline{kOutline};
    StringSink page;
    ConvertIndentedOutline(outline, 1, page);

    FileDestination out(PathOf("out.htm"));
    EXPECT_EQ(Only(ConvertOutlineTo(outline, 1, out)),
              (Told{"File converted", PathOf("out.htm"), Icon::Information, 0}));
    EXPECT_EQ(Slurp(PathOf("out.htm")), page.Bytes);

    FileDestination full("/dev/full");
    EXPECT_EQ(Only(ConvertIndexTo(outline, IndexOptions{'^', 1}, full)),
              (Told{"Could not create file", "/dev/full", Icon::Stop, ENOSPC}));
    FileDestination missing(PathOf("no/such/out.htm"));
    EXPECT_EQ(Only(ConvertOutlineTo(outline, 1, missing)),
              (Told{"Could not create file", PathOf("no/such/out.htm"), Icon::Stop, ENOENT}));
}

using ThesaurusFile = Scratch;

// Large enough to pass the write buffer several times over.
std::string ManyLines() {
    std::string text;
    for (int i = 0; i < 200; ++i) {
        text += "Term" + std::to_string(i) + "!RT!Other+Another\r\n";
    }
    return text;
}

TEST_F(ThesaurusFile, InputThatCannotBeOpened) {
    EXPECT_FALSE(ThesaurusInput(PathOf("missing")).Opened());
    EXPECT_FALSE(ThesaurusInput(Dir().string()).Opened());
}

TEST_F(ThesaurusFile, OutputThatCannotBeCreated) {
    ThesaurusInput input(Make("in.txt", "A!BT!B\r\n"));
    Outcome result = ConvertThesaurusFileTo(input, PathOf("no/such/out.htm"));
    EXPECT_EQ(Only(result), (Told{"Could not open output file:", PathOf("no/such/out.htm"),
                                  Icon::Stop, ENOENT}));
}

TEST_F(ThesaurusFile, WriteFailureIsReportedWithItsNumber) {
    // A short page fails only when the buffer is written out at the end; a long one on the way.
    for (const std::string& text : {std::string("A!BT!B\r\n"), ManyLines()}) {
        ThesaurusInput input(Make("in.txt", text));
        Outcome result = ConvertThesaurusFileTo(input, "/dev/full");
        EXPECT_EQ(Only(result), (Told{"Error 101 writing output file:", "/dev/full", Icon::Stop,
                                      ENOSPC}));
    }
}

TEST_F(ThesaurusFile, ReadFailureIsReportedWithItsNumber) {
    // Reading this file fails at once with an I/O error.
    ThesaurusInput input("/proc/self/mem");
    ASSERT_TRUE(input.Opened());
    Outcome result = ConvertThesaurusFileTo(input, PathOf("out.htm"));
    EXPECT_EQ(Only(result),
              (Told{"Error 100 reading input file:", "/proc/self/mem", Icon::Stop, EIO}));
}

// The input chosen again as the output, under its own name, a symbolic link or a hard link,
// is read whole before it is replaced by its page; no scratch file is left behind.
TEST_F(ThesaurusFile, OutputOverTheInputKeepsTheInput) {
    std::string text = ManyLines();
    std::string expected;
    {
        ThesaurusInput input(Make("reference.txt", text));
        ASSERT_EQ(ConvertThesaurusFileTo(input, PathOf("reference.htm")).Messages.size(), 0u);
        expected = Slurp(PathOf("reference.htm"));
    }
    fs::remove(PathOf("reference.txt"));
    fs::remove(PathOf("reference.htm"));
    ASSERT_GT(expected.size(), text.size());

    std::string path = Make("thes.txt", text);
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    fs::create_symlink(path, PathOf("link.txt"));
    for (const std::string& output : {path, PathOf("link.txt")}) {
        Make("thes.txt", text);
        ThesaurusInput input(path);
        EXPECT_TRUE(ConvertThesaurusFileTo(input, output).Messages.empty());
        EXPECT_EQ(Slurp(path), expected) << output;
        EXPECT_TRUE(fs::is_symlink(PathOf("link.txt")));
        EXPECT_EQ(fs::status(path).permissions() & fs::perms::all,
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    }

    // Through a hard link the page takes that name; the input keeps its own.
    Make("thes.txt", text);
    fs::create_hard_link(path, PathOf("hard.txt"));
    {
        ThesaurusInput input(path);
        EXPECT_TRUE(ConvertThesaurusFileTo(input, PathOf("hard.txt")).Messages.empty());
    }
    EXPECT_EQ(Slurp(PathOf("hard.txt")), expected);
    EXPECT_EQ(Slurp(path), text);

    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(Dir())) {
        names.insert(entry.path().filename().string());
    }
    EXPECT_EQ(names, (std::set<std::string>{"thes.txt", "link.txt", "hard.txt"}));
}

}  // namespace
}  // namespace tagloom::ops
