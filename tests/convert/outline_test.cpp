/*
 * Checks the outline converter byte for byte, line ends included. Each case pairs an input and a
 * heading count with the exact markup expected. The single parameterised test passes them through
 * Outline, which collects the converter's output in a fresh sink, so no case depends on another.
 * The larger texts come from the shared examples and the edge cases are spelled out in the table.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/sink.h"
#include "convert/outline.h"
#include "convert_test_util.h"
#include "tests/support/examples.h"

namespace tagloom {
namespace {

std::string Outline(const std::string& input, std::int16_t headLevels) {
    StringSink out;
    ConvertIndentedOutline(Doc(input), headLevels, out);
    return out.Bytes;
}

struct OutlineCase {
    const char* name;
    std::string input;
    std::int16_t headLevels;
    std::string expected;
    // GoogleTest finds this by argument lookup and prints the name when a case fails, instead of
    // dumping the struct.
    friend void PrintTo(const OutlineCase& c, std::ostream* os) { *os << c.name; }
};

class OutlineTable : public ::testing::TestWithParam<OutlineCase> {};

TEST_P(OutlineTable, WritesExactly) {
    const OutlineCase& c = GetParam();
    EXPECT_EQ(Outline(c.input, c.headLevels), c.expected);
}

// Set during static initialisation, before any test runs. Three cases share it: heading counts 1
// and 0, and the LF-only variant.
const std::string kFruit = test::Example("outline.txt");

// A tab or two spaces make one level, so 16 spaces give level 9 and `<h9>`, while 18 give level
// 10, where the tag loses its number. Three spaces fall between levels: B opens two lists under A,
// and C at the same indent closes one and opens it again. A tab after text ends that item and puts
// the rest one level deeper. The control byte literal is split after \x01 because the following b
// would be read as another hex digit. The zero byte case passes its length, 7, since a plain
// literal would stop at the zero.
INSTANTIATE_TEST_SUITE_P(
    Cases, OutlineTable,
    ::testing::Values(
        OutlineCase{"FruitOneHeadLevel", kFruit, 1, test::Example("outline.expected.htm")},
        OutlineCase{"FruitNoHeadings", kFruit, 0, test::Example("outline-nested.expected.htm")},
        OutlineCase{"TabAfterTextInList", "Term\tDefinition\r\n", 0,
                    "<ul>\r\n<li>Term\r\n<ul>\r\n<li>Definition\r\n</ul>\r\n</ul>\r\n"},
        OutlineCase{"TabAfterTextClosesHeading", "Term\tDefinition\r\n", 1,
                    "<h1>Term</h1>\r\n<ul>\r\n<li>Definition\r\n</ul>\r\n"},
        OutlineCase{"OddIndentReopensList", "A\r\n   B\r\n   C\r\n", 0,
                    "<ul>\r\n<li>A\r\n<ul>\r\n<ul>\r\n<li>B\r\n</ul>\r\n<ul>\r\n<li>C\r\n"
                    "</ul>\r\n</ul>\r\n</ul>\r\n"},
        OutlineCase{"OddIndentHeadingInsideList", " X\r\nY\r\n", 1,
                    "<ul>\r\n<h1>X</h1>\r\n</ul>\r\n<h1>Y</h1>\r\n"},
        OutlineCase{"BlankLineCarriesIndent", "A\r\n\t\r\nB\r\n", 0,
                    "<ul>\r\n<li>A\r\n<br>\r\n<ul>\r\n<li>B\r\n</ul>\r\n</ul>\r\n"},
        OutlineCase{"DeepHeadingThenTop", "\t\tDeep\r\nTop\r\n", 5,
                    "<h3>Deep</h3>\r\n<h1>Top</h1>\r\n"},
        OutlineCase{"DeepListThenTopHeading", "\t\tDeep\r\nTop\r\n", 1,
                    "<ul>\r\n<ul>\r\n<li>Deep\r\n</ul>\r\n</ul>\r\n<h1>Top</h1>\r\n"},
        OutlineCase{"HeadingNineHasItsDigit", std::string(16, ' ') + "X\r\n", 12, "<h9>X</h9>\r\n"},
        OutlineCase{"HeadingTenHasNoDigit", std::string(18, ' ') + "X\r\n", 12, "<h>X</h>\r\n"},
        OutlineCase{"HeadingElevenHasNoDigit", std::string(20, ' ') + "X\r\n", 12, "<h>X</h>\r\n"},
        OutlineCase{"LastHeadingLeftOpen", "Title", 1, "<h1>Title"},
        // Files written here end their lines in LF alone, which reads as CR LF.
        OutlineCase{"LfAloneEndsTheLine", "A\nB", 0, "<ul>\r\n<li>A\r\n<li>B</ul>\r\n"},
        OutlineCase{"LfOnlyFruitAsWithCrLf", test::LfOnly(kFruit), 1,
                    test::Example("outline.expected.htm")},
        OutlineCase{"LfAfterCrLfIsABlankLine", "A\r\n\nB\r\n", 1,
                    "<h1>A</h1>\r\n<br>\r\n<h1>B</h1>\r\n"},
        OutlineCase{"CrAloneStillEnds", "A\rB\r", 1, "<h1>A</h1>\r<h1>B</h1>\r"},
        OutlineCase{"ControlBytesDroppedHighBytesKept",
                    "a\x01"
                    "b\x1b\x7f\xe9\xff\r\n",
                    0, "<ul>\r\n<li>ab\x7f\xe9\xff\r\n</ul>\r\n"},
        OutlineCase{"EscapesAndSpacesInText", "a <b> \"c\" & d\r\n", 1,
                    "<h1>a &lt;b&gt; &quot;c&quot; &amp; d</h1>\r\n"},
        OutlineCase{"ZeroByteEndsTheDocument", std::string("A\r\n\0B\r\n", 7), 1, "<h1>A</h1>\r\n"},
        OutlineCase{"EmptyNoHeadings", "", 0, "<ul>\r\n</ul>\r\n"},
        OutlineCase{"EmptyWithHeadings", "", 1, ""},
        OutlineCase{"GreatestCountMakesAllHeadings", "A\r\n\tB\r\n", 32767,
                    "<h1>A</h1>\r\n<h2>B</h2>\r\n"},
        OutlineCase{"NegativeCountActsAsZero", "A\r\n\tB\r\n", -1,
                    "<ul>\r\n<li>A\r\n<ul>\r\n<li>B\r\n</ul>\r\n</ul>\r\n"},
        OutlineCase{"MostNegativeCountEnds", "A\r\n", -32768, "<ul>\r\n<li>A\r\n</ul>\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tagloom
