/*
 * Checks the thesaurus converter by comparing the whole page it writes with the expected text.
 * Each case's input goes through a line reader into ConvertThesaurus, and the output gathers in a
 * string sink. The same test body also requires the Converted outcome, so odd input such as empty
 * lines, missing values or cut lines has to convert rather than be refused.
 */
#include <gtest/gtest.h>

#include <string>

#include "convert/thesaurus_page.h"
#include "convert_test_util.h"
#include "tests/support/examples.h"

namespace tagloom {
namespace {

struct PageCase {
    const char* name;
    std::string input;
    std::string expected;
    // Keeps failure reports to the case name, since the expected pages run over many lines.
    friend void PrintTo(const PageCase& c, std::ostream* os) { *os << c.name; }
};

class ThesaurusTable : public ::testing::TestWithParam<PageCase> {};

TEST_P(ThesaurusTable, WritesExactly) {
    // Reader and sink are made anew for each case, so no current term or relation carries over
    // from the one before.
    LineReader in(GetParam().input);
    StringSink out;
    ThesaurusResult result = ConvertThesaurus(in, out);
    EXPECT_EQ(result.Outcome, ThesaurusOutcome::Converted);
    EXPECT_EQ(out.Bytes, GetParam().expected);
}

// A term or relation heading is written only when it differs from the line before: BT, NT, BT
// gives BT twice, and a term that returns later gets a second anchor. USE, UF, BT, NT and RT
// values become links split at plus signs, so "a++b" has an empty link in the middle; SN and
// lower-case bt stay plain text. Lines are cut at 255 bytes: "A!SN!" takes 5, which leaves 250 of
// the 300 x's, and B still starts a new line. Ctrl-Z ends the input, so the C after it is lost;
// its literal is split because C is a hex digit.
INSTANTIATE_TEST_SUITE_P(
    Cases, ThesaurusTable,
    ::testing::Values(
        PageCase{"Apples", test::Example("thesaurus.lines"),
                 test::Example("thesaurus.expected.htm")},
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

}  // namespace
}  // namespace tagloom
