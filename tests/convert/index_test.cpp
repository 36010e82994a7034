/*
 * Converts small index texts to HTML in memory and compares the whole result with the expected
 * page, byte for byte. Each row of one table carries an input, the two conversion options and the
 * expected output; the single test body passes them through a helper that collects the converter's
 * output in a string. A new case needs only a new row.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/sink.h"
#include "convert/index.h"
#include "convert_test_util.h"
#include "tests/support/examples.h"

namespace tagloom {
namespace {

// The sink is new on each call, so no output carries over from one case to the next. A urlTag of
// zero turns link splitting off, as the TagZeroSplitsNothing row shows.
std::string Index(const std::string& input, char urlTag, std::int16_t headLevels) {
    StringSink out;
    ConvertIndex(Doc(input), IndexOptions{urlTag, headLevels}, out);
    return out.Bytes;
}

// The name also becomes the last part of the GoogleTest test name, so it must be unique in the
// table and hold only letters, digits or underscores.
struct IndexCase {
    const char* name;
    std::string input;
    char urlTag;
    std::int16_t headLevels;
    std::string expected;
    // GoogleTest finds this by argument-dependent lookup and prints the short name for a failed
    // case, where it would otherwise dump the bytes of the struct.
    friend void PrintTo(const IndexCase& c, std::ostream* os) { *os << c.name; }
};

class IndexTable : public ::testing::TestWithParam<IndexCase> {};

TEST_P(IndexTable, WritesExactly) {
    const IndexCase& c = GetParam();
    EXPECT_EQ(Index(c.input, c.urlTag, c.headLevels), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IndexTable,
    ::testing::Values(
        IndexCase{"FruitTagged", test::Example("index.idx"), '^', 1,
                  test::Example("index.expected.htm")},
        IndexCase{"FruitStartUpOptions", test::Example("index-spaced.idx"), ' ', 0,
                  test::Example("index-spaced.expected.htm")},
        // The tag traps.
        IndexCase{"LastSpaceSplits", "Red apples red.htm\r\n", ' ', 1,
                  "<h1><a href=\"red.htm\">Red apples</a></h1>\r\n"},
        IndexCase{"TrailingSpacesGiveEmptyUrl", "Pears  \r\n", ' ', 1,
                  "<h1><a href=\"\">Pears </a></h1>\r\n"},
        IndexCase{"TagAsFirstByteIsText", "^apples\r\n", '^', 1, "<h1>^apples</h1>\r\n"},
        IndexCase{"TagAtLineEnd", "Apples^\r\n", '^', 1, "<h1><a href=\"\">Apples</a></h1>\r\n"},
        IndexCase{"TagAfterFirstByte", "A^b.htm\r\n", '^', 1,
                  "<h1><a href=\"b.htm\">A</a></h1>\r\n"},
        IndexCase{"LastTagWins", "a^b^c\r\n", '^', 1, "<h1><a href=\"c\">a^b</a></h1>\r\n"},
        IndexCase{"TagZeroSplitsNothing", "Red apples red.htm\r\n", '\0', 1,
                  "<h1>Red apples red.htm</h1>\r\n"},
        IndexCase{"MarkupPassesUnchanged", "<b>Bold</b> & x.htm\r\n", ' ', 0,
                  "<ul>\r\n<li><a href=\"x.htm\"><b>Bold</b> &</a>\r\n</ul>\r\n"},
        // Indentation.
        IndexCase{"BlankLinesCarryIndent", "A\r\n\r\n \t\r\n B\r\n", '^', 0,
                  "<ul>\r\n<li>A\r\n<br>\r\n<br>\r\n<ul>\r\n<ul>\r\n<li>B\r\n</ul>\r\n</ul>\r\n"
                  "</ul>\r\n"},
        IndexCase{"OneSpaceIsLevelZero", " A\r\n", '^', 0, "<ul>\r\n<li>A\r\n</ul>\r\n"},
        IndexCase{"ThreeSpacesAreLevelOne", "   A\r\n", '^', 0,
                  "<ul>\r\n<ul>\r\n<li>A\r\n</ul>\r\n</ul>\r\n"},
        IndexCase{"SecondLevelHeadingOpensNoList", "\tA\r\n\t\tB\r\n", '^', 2,
                  "<h2>A</h2>\r\n<ul>\r\n<li>B\r\n</ul>\r\n"},
        IndexCase{"UpSeveralLevelsAtOnce", "\t\tA\r\nB\r\n", '^', 0,
                  "<ul>\r\n<ul>\r\n<ul>\r\n<li>A\r\n</ul>\r\n</ul>\r\n<li>B\r\n</ul>\r\n"},
        IndexCase{"HeadingTenHasNoDigit", std::string(18, ' ') + "X\r\n", '^', 12, "<h>X</h>\r\n"},
        IndexCase{"EmptyNoHeadings", "", ' ', 0, "<ul>\r\n</ul>\r\n"},
        IndexCase{"EmptyWithHeadings", "", ' ', 1, ""},
        IndexCase{"ZeroByteEndsTheDocument", std::string("A\r\n\0B\r\n", 7), '^', 1,
                  "<h1>A</h1>\r\n"},
        // An item ended by a tab is written as at a line end, its link split included; the
        // rest of the line is an item one level deeper.
        IndexCase{"TabEndsListItem", "Term a.htm\tDef b.htm\r\n", ' ', 0,
                  "<ul>\r\n<li><a href=\"a.htm\">Term</a>\r\n<ul>\r\n"
                  "<li><a href=\"b.htm\">Def</a>\r\n</ul>\r\n</ul>\r\n"},
        IndexCase{"TabEndsHeading", "Term^a.htm\tDef\r\nNext\r\n", '^', 1,
                  "<h1><a href=\"a.htm\">Term</a></h1>\r\n<ul>\r\n<li>Def\r\n</ul>\r\n"
                  "<h1>Next</h1>\r\n"},
        // A last line without its line end is written all the same, without the CR.
        IndexCase{"LastLineWithoutEnd", "Red apples red.htm", ' ', 0,
                  "<ul>\r\n<li><a href=\"red.htm\">Red apples</a></ul>\r\n"},
        IndexCase{"LastHeadingWithoutEndIsClosed", "Fruit", ' ', 1, "<h1>Fruit</h1>"},
        // Files written here end their lines in LF alone, which reads as CR LF.
        IndexCase{"LfOnlyLines", "Fruit\n\tApples^apples.htm\nVegetables\n", '^', 1,
                  "<h1>Fruit</h1>\r\n<ul>\r\n<li><a href=\"apples.htm\">Apples</a>\r\n"
                  "</ul>\r\n<h1>Vegetables</h1>\r\n"},
        IndexCase{"LfAfterCrLfIsABlankLine", "A\r\n\nB\r\n", '^', 1,
                  "<h1>A</h1>\r\n<br>\r\n<h1>B</h1>\r\n"},
        IndexCase{"LfOnlyBlankLinesCarryIndent", "A\n\n \t\n B\n", '^', 0,
                  "<ul>\r\n<li>A\r\n<br>\r\n<br>\r\n<ul>\r\n<ul>\r\n<li>B\r\n</ul>\r\n</ul>\r\n"
                  "</ul>\r\n"},
        // Counts from the dialog's bound: the greatest makes every level a heading.
        IndexCase{"GreatestCountMakesAllHeadings", "A\r\n\tB\r\n", '^', 32767,
                  "<h1>A</h1>\r\n<h2>B</h2>\r\n"},
        IndexCase{"MostNegativeCountEnds", "A\r\n", '^', -32768, "<ul>\r\n<li>A\r\n</ul>\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tagloom
