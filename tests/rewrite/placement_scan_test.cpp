/*
 * Checks the two scans that decide where anchors go on a page, and the function that turns blanks
 * into underscores. ScanAnchorTexts looks for the texts of a given list and leaves the list as it
 * was; ScanHeadings also appends an anchor for a heading whose text the list lacks. Both report
 * hits that point at anchors in the list, which the tests turn into (index, position) pairs with
 * Spots. The list therefore has to stay alive while its hits are compared. Most tests are tables
 * of small pages with positions counted in bytes from 0.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/bytes.h"
#include "rewrite/placement_scan.h"
#include "tests/rewrite/helpers.h"
#include "tests/support/examples.h"

namespace tagloom {
namespace {

using testing::Add;
using testing::Doc;
using testing::Rows;
using testing::Spot;
using testing::Spots;

// One page, the texts to look for and the hits expected from ScanAnchorTexts.
struct TextCase {
    const char* name;
    std::string doc;
    std::vector<std::string> texts;  // index order
    // In page order, each as (index in texts, byte position).
    std::vector<Spot> hits;
};

// Scans the case's page for its texts: the hits it expects, and the list left as it was.
void ExpectTextHits(const TextCase& c) {
    AnchorList anchors;
    for (const std::string& text : c.texts) {
        // The Targets are all alike because these rows depend on the Texts and their order alone.
        anchors.Append(Anchor{"t", text});
    }
    HitList hits;
    DocumentBuffer doc = Doc(c.doc);
    ScanAnchorTexts(doc, anchors, hits);
    // Spots finds an index by comparing addresses, so a hit that pointed at a copy of an anchor
    // would show as -1.
    EXPECT_EQ(Spots(anchors, hits), c.hits) << c.name;
    EXPECT_EQ(anchors.Count(), c.texts.size()) << c.name;
}

// Where several texts begin at the same byte, the highest index wins, whatever their lengths, and
// the scan goes on behind the match. So "aa" in "aaaa" is found at 0 and 2, not at 1.
TEST(ScanAnchorTexts, FindsTextsOnlyInRunningText) {
    // Positions count the tags too: the start tag in the attribute row is 15 bytes long, so "net"
    // is found at 15. Texts are compared with the page's raw bytes, which is why "a<b>c" matches
    // across a tag, unlike in AutoLink, which leaves tag bytes out of the text it compares.
    const std::vector<TextCase> cases = {
        {"two texts, one repeated",
         test::Example("autoanchor.htm"),
         {"HTML", "URL"},
         {{0, 3}, {1, 12}, {0, 30}}},
        {"highest index wins over longest", "Introduction", {"Intro", "Introduction"}, {{1, 0}}},
        {"highest index wins, scan goes on behind",
         "Introduction",
         {"Introduction", "Intro"},
         {{1, 0}}},
        {"attribute is no text", "<B TITLE=\"net\">net</B>", {"net"}, {{0, 15}}},
        {"link content skipped", "<A HREF=\"x.htm\">HTML</A>", {"HTML"}, {}},
        {"named anchor content skipped", "<A NAME=\"h\">HTML</A> HTML", {"HTML"}, {{0, 21}}},
        {"<A> without blank is another tag", "<A>HTML</A>", {"HTML"}, {{0, 3}}},
        {"lower-case anchor tags", "<a\nhref=x>HTML</a>HTML", {"HTML"}, {{0, 18}}},
        {"case matters", "HTML", {"Html"}, {}},
        {"no overlap", "aaaa", {"aa"}, {{0, 0}, {0, 2}}},
        {"no word boundaries", "unHTMLish", {"HTML"}, {{0, 2}}},
        {"text may span a tag", "a<b>c", {"a<b>c"}, {{0, 0}}},
        {"empty text never matches", "abc", {"", "b"}, {{1, 1}}},
        {"stops at the first zero byte", std::string("ab\0ab", 5), {"b"}, {{0, 1}}},
        {"text running past the end", "HTM", {"HTML"}, {}},
        {"<A at the very end", "x<A", {"A"}, {}},
        {"<A and blank at the end", "x<A ", {"x"}, {{0, 0}}},
        {"empty list", "HTML", {}, {}},
        {"empty document", "", {"a"}, {}},
    };
    for (const TextCase& c : cases) {
        ExpectTextHits(c);
    }
}

// Tools write anchor end tags with blanks before the ">", and pages hold titles and
// scripts, where no anchor may go.
TEST(ScanAnchorTexts, EndTagsWithBlanksAndElementsThatHoldNoMarkup) {
    // Two rows differ from AutoLink. Here "</AB>" does not end an anchor, while AutoLink accepts
    // "</ABBR>". And inside anchor content a title is not skipped as a unit: its "</A>" ends the
    // anchor, so "HTML" is found at 23, that is 12 bytes of start tag, 7 of "<title>" and 4 of
    // "</A>".
    const std::vector<TextCase> cases = {
        {"</a > ends the anchor", "<a name=\"x\">HTML</a >HTML", {"HTML"}, {{0, 21}}},
        {"</A, a line break, >", "<A HREF=\"y\">HTML</A\r\n>HTML", {"HTML"}, {{0, 22}}},
        {"</A and a tab at the end stays inside", "<A HREF=\"y\">x</A\tHTML", {"HTML"}, {}},
        {"</AB> is no anchor end", "<A HREF=\"y\">x</AB>HTML</A>HTML", {"HTML"}, {{0, 26}}},
        {"nothing in a title", "<title>HTML</title>HTML", {"HTML"}, {{0, 19}}},
        {"any case, attributes, end tag with more bytes",
         "<SCRIPT type=\"x\">a='<b>HTML'</scriptx y>HTML",
         {"HTML"},
         {{0, 40}}},
        {"a style ends at its own end tag only",
         "<style>HTML</title>HTML</STYLE\n>HTML",
         {"HTML"},
         {{0, 32}}},
        {"a text area closed by a slash still runs to its end tag",
         "<textarea/>HTML</textarea>HTML",
         {"HTML"},
         {{0, 26}}},
        {"no end tag: to the end of the document", "<TITLE>HTML", {"HTML"}, {}},
        {"end tag without >: to the end", "<title>x</title HTML", {"HTML"}, {}},
        {"names that only begin like them",
         "<titles>HTML<scripts>HTML",
         {"HTML"},
         {{0, 8}, {0, 21}}},
        {"a title inside anchor content changes nothing",
         "<A HREF=\"y\"><title></A>HTML</title>",
         {"HTML"},
         {{0, 23}}},
    };
    // The rows share nothing, as ExpectTextHits builds a new list and page for each.
    for (const TextCase& c : cases) {
        ExpectTextHits(c);
    }
}

// The highest-index rule applied to equal texts: the earlier anchor gets no hit while a later one
// has the same Text.
TEST(ScanAnchorTexts, EqualTextsGoToTheLastOfThem) {
    AnchorList anchors;
    Add(anchors, {{"a.htm#x", "x"}, {"b.htm#x", "x"}});
    HitList hits;
    DocumentBuffer doc = Doc("x");
    ScanAnchorTexts(doc, anchors, hits);
    ASSERT_EQ(hits.size(), 1u);
    // Compares addresses, since the Text is the same for both anchors and could not tell them
    // apart.
    EXPECT_EQ(hits[0].AnchorRef, &anchors.At(1));
}

// Set up with the namespace-scope objects, normally before main runs the tests, so Example cannot
// rely on anything a test prepares.
const std::string kHeadings = test::Example("headings.htm");

// Three headings give two anchors, because the third has the Text of the first and reuses it.
TEST(ScanHeadings, AppendsAnchorsIntoTheOutputFileAndReusesThem) {
    AnchorList anchors;
    HitList hits;
    DocumentBuffer doc = Doc(kHeadings);
    AppendTally result = ScanHeadings(doc, "page.htm#", anchors, hits);
    // Added counts anchors appended, not headings found, so it is 2 for three hits.
    EXPECT_EQ(result.Added, 2u);
    EXPECT_EQ(result.Refused, 0u);
    ASSERT_EQ(anchors.Count(), 2u);
    EXPECT_EQ(anchors.At(0).Target(), "page.htm#Intro");
    EXPECT_EQ(anchors.At(0).Text(), "Intro");
    // Inner tags are left out of the Target but kept in the Text, and the blank becomes an
    // underscore.
    EXPECT_EQ(anchors.At(1).Target(), "page.htm#Part_one");
    EXPECT_EQ(anchors.At(1).Text(), "Part <I>one</I>");
    // A position is that of the heading's content, directly behind its start tag.
    EXPECT_EQ(Spots(anchors, hits), (std::vector<Spot>{{0, 4}, {1, 46}, {0, 72}}));
}

// One page with the list as it stands before and after ScanHeadings, both as (Target, Text) rows.
struct HeadingCase {
    const char* name;
    std::string doc;
    std::vector<std::pair<std::string, std::string>> before;  // the list before the scan
    std::vector<std::pair<std::string, std::string>> after;   // the list after it
    // Indexes refer to the list after the scan, so they can name an anchor the scan has just
    // appended.
    std::vector<Spot> hits;
};

// A heading reuses the last anchor with an equal, non-empty Text, whatever its Target, and
// otherwise appends one. Two empty headings therefore append two anchors with the same Target.
TEST(ScanHeadings, Cases) {
    // Longer than the 255 bytes kept, so that both cuts show. The Text keeps 255 bytes, while the
    // Target's 255 include the 9 of "page.htm#", which leaves 246 for the heading.
    const std::string longText(300, 'w');
    // In "a<>b>c</>d>e" the first tag is "<>b>", because the byte behind "<" is taken before the
    // search for ">" starts; likewise "</>d>" is one tag. What remains is "ace". In the last row
    // the second heading would give "a_b" as its Target, but its Text "ab" is already listed, so
    // the "a__b" of the first heading stays.
    const std::vector<HeadingCase> cases = {
        {"reuse by equal Text",
         "<H3>Overview</H3>",
         {{"other.htm#sec2", "Overview"}},
         {{"other.htm#sec2", "Overview"}},
         {{0, 4}}},
        {"the last equal Text wins",
         "<h1>A</h1>",
         {{"one#A", "A"}, {"two#A", "A"}},
         {{"one#A", "A"}, {"two#A", "A"}},
         {{1, 4}}},
        {"empty headings never reuse",
         "<H1></H1><H1></H1>",
         {{"x", ""}},
         {{"x", ""}, {"page.htm#", ""}, {"page.htm#", ""}},
         {{1, 4}, {2, 13}}},
        {"case matters in reuse",
         "<H1>intro</H1>",
         {{"x#Intro", "Intro"}},
         {{"x#Intro", "Intro"}, {"page.htm#intro", "intro"}},
         {{1, 4}}},
        {"long heading cut at 255",
         "<H1>" + longText + "</H1>",
         {},
         {{"page.htm#" + std::string(246, 'w'), std::string(255, 'w')}},
         {{0, 4}}},
        {"no headings: HR, HEAD, HTML, H without digit", "<HR><HEAD><HTML><Hx>a</Hx>", {}, {}, {}},
        {"any tag beginning </H ends it",
         "<H4 id=1>a<B>b</B>c</HR>",
         {},
         {{"page.htm#abc", "a<B>b</B>c"}},
         {{0, 9}}},
        {"heading open at the end is not recorded", "<H1>Intro</H", {}, {}, {}},
        {"stops at the first zero byte",
         std::string("<H1>a</H1>\0<H1>b</H1>", 21),
         {},
         {{"page.htm#a", "a"}},
         {{0, 4}}},
        {"tags inside the start tag",
         "<H1 class=\"a<b\">t</H1>",
         {},
         {{"page.htm#t", "t"}},
         {{0, 16}}},
        {"a tag takes the byte after its < or </ before it looks for >",
         "<H1>a<>b>c</>d>e</H1>",
         {},
         {{"page.htm#ace", "a<>b>c</>d>e"}},
         {{0, 4}}},
        {"long texts alike at both ends but not between are different",
         "<H1>abcdefghij-X-klmnopqrst</H1>",
         {{"x#1", "abcdefghij-Y-klmnopqrst"}},
         {{"x#1", "abcdefghij-Y-klmnopqrst"},
          {"page.htm#abcdefghij-X-klmnopqrst", "abcdefghij-X-klmnopqrst"}},
         {{1, 4}}},
        {"headings alike but for line breaks share one new anchor",
         "<H2>a\r\nb</H2><H2>a\nb</H2>",
         {},
         {{"page.htm#a__b", "ab"}},
         {{0, 4}, {0, 17}}},
    };
    for (const HeadingCase& c : cases) {
        AnchorList anchors;
        Add(anchors, c.before);
        HitList hits;
        DocumentBuffer doc = Doc(c.doc);
        // The tally is not needed here: the rows compare the list and the hits themselves.
        ScanHeadings(doc, "page.htm#", anchors, hits);
        EXPECT_EQ(Rows(anchors), c.after) << c.name;
        EXPECT_EQ(Spots(anchors, hits), c.hits) << c.name;
    }
}

// A heading's line breaks and tabs stay on the page and in its Target, but never reach
// its Text, where they would break the exchange text.
TEST(ScanHeadings, ControlBytesLeaveTheTextButNotThePage) {
    // Like HeadingCase, but for pages with exactly one hit, whose Length is checked instead of its
    // position.
    struct Case {
        const char* name;
        std::string doc;
        std::vector<std::pair<std::string, std::string>> before;
        std::vector<std::pair<std::string, std::string>> after;
        std::uint32_t length;  // of the one hit: the content as written
    };
    // 302 bytes as written. The cut at 255 leaves 100 + 2 + 153 bytes, and dropping the line break
    // gives a Text of 253. Were the break dropped first, the Text would be 255 long.
    const std::string longText = std::string(100, 'w') + "\r\n" + std::string(200, 'w');
    // A heading is matched by its Text after control bytes are dropped, but Texts already listed
    // are compared as they stand. A heading holding just a line break therefore does not reuse the
    // anchor whose Text is "\r\n"; it appends one with an empty Text.
    const std::vector<Case> cases = {
        {"a line break",
         "<H2>Getting\r\nstarted</H2>",
         {},
         {{"page.htm#Getting__started", "Gettingstarted"}},
         16},
        {"reuses the anchor harvested from the same heading",
         "<H2>Getting\r\n\tstarted</H2>",
         {{"page.htm#Gettingstarted", "Gettingstarted"}},
         {{"page.htm#Gettingstarted", "Gettingstarted"}},
         17},
        {"a heading of line breaks only has no Text",
         "<H1>\r\n</H1>",
         {{"x#", "\r\n"}},
         {{"x#", "\r\n"}, {"page.htm#__", ""}},
         2},
        {"inner tags stay, line breaks around them go",
         "<h1>Part\n<I>one</I>\n</h1>",
         {},
         {{"page.htm#Part_one_", "Part<I>one</I>"}},
         16},
        {"cut at 255 bytes as written, then the breaks dropped",
         "<H1>" + longText + "</H1>",
         {},
         {{"page.htm#" + std::string(100, 'w') + "__" + std::string(144, 'w'),
           std::string(253, 'w')}},
         255},
    };
    for (const Case& c : cases) {
        AnchorList anchors;
        Add(anchors, c.before);
        HitList hits;
        DocumentBuffer doc = Doc(c.doc);
        ScanHeadings(doc, "page.htm#", anchors, hits);
        EXPECT_EQ(Rows(anchors), c.after) << c.name;
        // ASSERT, because hits[0] is read below and must exist.
        ASSERT_EQ(hits.size(), 1u) << c.name;
        // Holds for both outcomes: an appended anchor is last, and the row that reuses one has a
        // list of one.
        EXPECT_EQ(hits[0].AnchorRef, &anchors.At(anchors.Count() - 1)) << c.name;
        // Counts bytes on the page, not in the Text: "Getting\r\nstarted" is 16 long though its
        // Text has 14. A writer using the Text's size would close the anchor too early.
        EXPECT_EQ(hits[0].Length, c.length) << c.name;
    }
}

// The limit covers the prefix as well. Here the file name alone fills it, so neither ".html#" nor
// the heading reaches the Target.
TEST(ScanHeadings, TargetsAreCutAt255EvenWithALongFileName) {
    std::string name(300, 'n');
    AnchorList anchors;
    HitList hits;
    DocumentBuffer doc = Doc("<H1>x</H1>");
    ScanHeadings(doc, name + ".html#", anchors, hits);
    ASSERT_EQ(anchors.Count(), 1u);
    EXPECT_EQ(anchors.At(0).Target(), std::string(255, 'n'));
}

// A full list is no error: a heading that needs a new anchor is counted as refused and gets no
// hit, and the scan goes on to later headings.
TEST(ScanHeadings, FullListRefusesNewHeadingsButStillReuses) {
    AnchorList anchors;
    // Fills the list to its limit with distinct Texts, so that "T7" can match index 7 alone.
    for (std::size_t i = 0; i < AnchorList::kMaxCount; ++i) {
        anchors.Append(Anchor{"t#" + std::to_string(i), "T" + std::to_string(i)});
    }
    HitList hits;
    DocumentBuffer doc = Doc("<H1>new</H1><H1>T7</H1><H1></H1><H1>new</H1>");
    AppendTally result = ScanHeadings(doc, "page.htm#", anchors, hits);
    EXPECT_EQ(result.Added, 0u);
    // "new" is counted both times, as nothing was stored for the second one to reuse, and the
    // empty heading is the third.
    EXPECT_EQ(result.Refused, 3u);
    EXPECT_EQ(anchors.Count(), AnchorList::kMaxCount);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].AnchorRef, &anchors.At(7));
    // The first heading takes 12 bytes and the second start tag 4.
    EXPECT_EQ(hits[0].Position, 16u);
}

TEST(BlankToUnderscore, EveryBlankBecomesAnUnderscore) {
    // Blanks are replaced one for one and not merged, so the length stays the same.
    EXPECT_EQ(BlankToUnderscore("    3"), "____3");
    // The length 8 is given because the string would otherwise end at its zero byte. Tab, line
    // break bytes and zero count as blanks; 0x7f does not and is kept.
    EXPECT_EQ(BlankToUnderscore(std::string("a\tb\r\n\0c\x7f", 8)), "a_b___c\x7f");
    EXPECT_EQ(BlankToUnderscore(""), "");
}

}  // namespace
}  // namespace tagloom
