#include <gtest/gtest.h>

#include <sys/stat.h>
#include <cerrno>
#include <filesystem>
#include <set>
#include <string>

#include "convert/messages.h"
#include "convert/thesaurus_page.h"
#include "convert_test_util.h"

namespace tagloom {
namespace {

namespace fs = std::filesystem;

struct PageCase {
    const char* name;
    std::string input;
    std::string expected;
    friend void PrintTo(const PageCase& c, std::ostream* os) { *os << c.name; }
};

class ThesaurusTable : public ScratchDir, public ::testing::WithParamInterface<PageCase> {};

TEST_P(ThesaurusTable, WritesExactly) {
    ThesaurusInput input(Make("in.txt", GetParam().input));
    ASSERT_TRUE(input.Opened());
    ThesaurusResult result = ConvertThesaurusFile(input, PathOf("out.htm"));
    EXPECT_EQ(result.Outcome, ThesaurusOutcome::Converted);
    EXPECT_EQ(Slurp(PathOf("out.htm")), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ThesaurusTable,
    ::testing::Values(
        PageCase{"Apples",
                 "Apples!SN!Edible fruit.\r\nApples!BT!Fruit\r\nApples!RT!Pears+Plums\r\n"
                 "Fruit!SN!\r\nFruit!NT!Apples\r\n",
                 "<A NAME=\"Apples\"><H1>Apples</H1></A>\r\n<H2>SN</H2>\r\nEdible fruit.<BR>\r\n"
                 "<H2>BT</H2>\r\n<A HREF=\"#Fruit\">Fruit</A>\r\n<BR>\r\n"
                 "<H2>RT</H2>\r\n<A HREF=\"#Pears\">Pears</A>\r\n+<A HREF=\"#Plums\">Plums</A>\r\n"
                 "<BR>\r\n"
                 "<A NAME=\"Fruit\"><H1>Fruit</H1></A>\r\n<H2>SN</H2>\r\n<BR>\r\n"
                 "<H2>NT</H2>\r\n<A HREF=\"#Apples\">Apples</A>\r\n<BR>\r\n"},
        PageCase{"EmptyInput", "", ""}, PageCase{"EmptyFirstLine", "\r\n", "<BR>\r\n"},
        PageCase{"EmptyLineAfterATerm", "A!SN!x\r\n\r\n",
                 "<A NAME=\"A\"><H1>A</H1></A>\r\n<H2>SN</H2>\r\nx<BR>\r\n"
                 "<A NAME=\"\"><H1></H1></A>\r\n<BR>\r\n"},
        PageCase{"TermAlone", "Apples\r\n", "<A NAME=\"Apples\"><H1>Apples</H1></A>\r\n<BR>\r\n"},
        PageCase{"RelationWithoutValue", "A!SN\r\n",
                 "<A NAME=\"A\"><H1>A</H1></A>\r\n<H2>SN</H2>\r\n<BR>\r\n"},
        PageCase{"LowerCaseCodeIsText", "A!bt!Fruit+Nuts\r\n",
                 "<A NAME=\"A\"><H1>A</H1></A>\r\n<H2>bt</H2>\r\nFruit+Nuts<BR>\r\n"},
        PageCase{"EveryListCode", "A!USE!b\r\nA!UF!c\r\nA!NT!d\r\n",
                 "<A NAME=\"A\"><H1>A</H1></A>\r\n<H2>USE</H2>\r\n<A HREF=\"#b\">b</A>\r\n<BR>\r\n"
                 "<H2>UF</H2>\r\n<A HREF=\"#c\">c</A>\r\n<BR>\r\n"
                 "<H2>NT</H2>\r\n<A HREF=\"#d\">d</A>\r\n<BR>\r\n"},
        PageCase{"ListEndingInPlus", "A!RT!Pears+\r\n",
                 "<A NAME=\"A\"><H1>A</H1></A>\r\n<H2>RT</H2>\r\n<A HREF=\"#Pears\">Pears</A>\r\n"
                 "+<BR>\r\n"},
        PageCase{"ListStartingWithPlus", "A!RT!+Pears\r\n",
                 "<A NAME=\"A\"><H1>A</H1></A>\r\n<H2>RT</H2>\r\n<A HREF=\"#\"></A>\r\n"
                 "+<A HREF=\"#Pears\">Pears</A>\r\n<BR>\r\n"},
        PageCase{"EmptyPieceInside", "A!RT!a++b\r\n",
                 "<A NAME=\"A\"><H1>A</H1></A>\r\n<H2>RT</H2>\r\n<A HREF=\"#a\">a</A>\r\n"
                 "+<A HREF=\"#\"></A>\r\n+<A HREF=\"#b\">b</A>\r\n<BR>\r\n"},
        PageCase{"EmptyList", "A!BT!\r\n",
                 "<A NAME=\"A\"><H1>A</H1></A>\r\n<H2>BT</H2>\r\n<BR>\r\n"},
        PageCase{"UngroupedRelations", "A!BT!b\r\nA!NT!c\r\nA!BT!d\r\n",
                 "<A NAME=\"A\"><H1>A</H1></A>\r\n<H2>BT</H2>\r\n<A HREF=\"#b\">b</A>\r\n<BR>\r\n"
                 "<H2>NT</H2>\r\n<A HREF=\"#c\">c</A>\r\n<BR>\r\n"
                 "<H2>BT</H2>\r\n<A HREF=\"#d\">d</A>\r\n<BR>\r\n"},
        PageCase{"TermsNotAdjacent", "A!SN!x\r\nB!SN!y\r\nA!SN!z\r\n",
                 "<A NAME=\"A\"><H1>A</H1></A>\r\n<H2>SN</H2>\r\nx<BR>\r\n"
                 "<A NAME=\"B\"><H1>B</H1></A>\r\n<H2>SN</H2>\r\ny<BR>\r\n"
                 "<A NAME=\"A\"><H1>A</H1></A>\r\n<H2>SN</H2>\r\nz<BR>\r\n"},
        PageCase{"NoteMarkupAndSeparatorsKept", "A!SN!<b>bold</b> a!b\r\n",
                 "<A NAME=\"A\"><H1>A</H1></A>\r\n<H2>SN</H2>\r\n<b>bold</b> a!b<BR>\r\n"},
        PageCase{"LongLineCutTo255", "A!SN!" + std::string(300, 'x') + "\r\nB\r\n",
                 "<A NAME=\"A\"><H1>A</H1></A>\r\n<H2>SN</H2>\r\n" + std::string(250, 'x') +
                     "<BR>\r\n<A NAME=\"B\"><H1>B</H1></A>\r\n<BR>\r\n"},
        PageCase{"LastLineWithoutEndAndCtrlZ",
                 "A!SN!x\r\nB!SN!y\x1a"
                 "C\r\n",
                 "<A NAME=\"A\"><H1>A</H1></A>\r\n<H2>SN</H2>\r\nx<BR>\r\n"
                 "<A NAME=\"B\"><H1>B</H1></A>\r\n<H2>SN</H2>\r\ny<BR>\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

class ThesaurusFile : public ScratchDir {};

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
    ThesaurusResult result = ConvertThesaurusFile(input, PathOf("no/such/out.htm"));
    EXPECT_EQ(result.Outcome, ThesaurusOutcome::CannotOpenOutput);
    EXPECT_EQ(result.Path, PathOf("no/such/out.htm"));
    EXPECT_EQ(ThesaurusFailureCaption(result.Outcome), kCouldNotOpenOutputFile);
}

TEST_F(ThesaurusFile, WriteFailureIsReportedWithItsNumber) {
    // A short page fails only when the buffer is written out at the end; a long one on the way.
    for (const std::string& text : {std::string("A!BT!B\r\n"), ManyLines()}) {
        ThesaurusInput input(Make("in.txt", text));
        ThesaurusResult result = ConvertThesaurusFile(input, "/dev/full");
        EXPECT_EQ(result.Outcome, ThesaurusOutcome::WriteFailed);
        EXPECT_EQ(result.ErrorNumber, 101);
        EXPECT_EQ(result.Errno, ENOSPC);
        EXPECT_EQ(result.Path, "/dev/full");
        EXPECT_EQ(ThesaurusFailureCaption(result.Outcome), kOutputWriteFailed);
    }
}

TEST_F(ThesaurusFile, ReadFailureIsReportedWithItsNumber) {
    // Reading this file fails at once with an I/O error.
    ThesaurusInput input("/proc/self/mem");
    ASSERT_TRUE(input.Opened());
    ThesaurusResult result = ConvertThesaurusFile(input, PathOf("out.htm"));
    EXPECT_EQ(result.Outcome, ThesaurusOutcome::ReadFailed);
    EXPECT_EQ(result.ErrorNumber, 100);
    EXPECT_EQ(result.Errno, EIO);
    EXPECT_EQ(result.Path, "/proc/self/mem");
    EXPECT_EQ(ThesaurusFailureCaption(result.Outcome), kInputReadFailed);
}

// The input chosen again as the output, under its own name, a symbolic link or a hard link,
// is read whole before it is replaced by its page; no scratch file is left behind.
TEST_F(ThesaurusFile, OutputOverTheInputKeepsTheInput) {
    std::string text = ManyLines();
    std::string expected;
    {
        ThesaurusInput input(Make("reference.txt", text));
        ASSERT_EQ(ConvertThesaurusFile(input, PathOf("reference.htm")).Outcome,
                  ThesaurusOutcome::Converted);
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
        EXPECT_EQ(ConvertThesaurusFile(input, output).Outcome, ThesaurusOutcome::Converted);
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
        EXPECT_EQ(ConvertThesaurusFile(input, PathOf("hard.txt")).Outcome,
                  ThesaurusOutcome::Converted);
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
}  // namespace tagloom
