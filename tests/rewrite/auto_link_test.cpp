/*
 * Runs AutoLink over small pages held in memory and compares both the bytes it writes and the
 * number of links it returns. Each table row goes through Check, which builds a new anchor list,
 * document and sink, so no row depends on another. The first table covers which texts are found,
 * where their links land and when a link is held back or dropped. The second covers elements whose
 * content is copied without being searched. The order of a row's anchors matters, because texts
 * that end at the same byte get their links in list order.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/sink.h"
#include "rewrite/auto_link.h"
#include "tests/rewrite/helpers.h"

namespace tagloom {
namespace {

using testing::Add;
using testing::Doc;

// The exact bytes expected for one link, line breaks included. The text defaults to "(see)"; a row
// with another linkText must pass the same text here, or the comparison fails.
std::string Link(const std::string& target, const std::string& text = "(see)") {
    return "\r\n<A HREF=\"" + target + "\">" + text + "</A>\r\n";
}

// One page and its expected result. The anchors are (Target, Text) pairs, and their place in the
// vector is their place in the list.
struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> anchors;
    std::string doc;
    std::string linkText;
    std::string expected;
    // Counts links written, not texts found: a page that ends inside an anchor finds "Intro" and
    // still expects 0.
    std::uint64_t links;
};

void Check(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        AnchorList anchors;
        Add(anchors, c.anchors);
        DocumentBuffer doc = Doc(c.doc);
        StringSink out;
        // The prefix "page.htm#" is the same for all rows. The rows about an anchor's own name
        // depend on it: NAME "intro" becomes "page.htm#INTRO", and an anchor with exactly that
        // Target gets no link inside the element.
        EXPECT_EQ(AutoLink(doc, anchors, "page.htm#", c.linkText, out), c.links) << c.name;
        EXPECT_EQ(out.Bytes, c.expected) << c.name;
    }
}

TEST(AutoLink, Cases) {
    // "Intro" occurs twice, once inside the named anchor and once in plain text, so one page shows
    // both the link left out and the link written.
    const std::string intro =
        "<H1><A NAME=\"intro\">Intro to HTML</A></H1>\r\n<P>See the Intro.</P>\r\n";
    // 255 bytes is the longest text that can match. Followed by one more "q" it matches twice,
    // since the last 255 bytes are all "q" again; a text of 256 bytes finds nothing even where the
    // page contains it.
    const std::string text255(255, 'q');
    // Links for texts found in anchor content wait for the end tag, then come out in the order
    // found. With Target "page.htm#intro" the first row's suppression fails, as the upper-cased
    // name differs from it, so the heading gets two links and the paragraph one: 3.
    const std::vector<Case> cases = {
        {"own named anchor left out, links held to </A>",
         {{"page.htm#INTRO", "Intro"}, {"terms.htm#HTML", "HTML"}},
         intro,
         "(see)",
         "<H1><A NAME=\"intro\">Intro to HTML</A>" + Link("terms.htm#HTML") +
             "</H1>\r\n<P>See the Intro" + Link("page.htm#INTRO") + ".</P>\r\n",
         2},
        {"suppression compares the Target as stored",
         {{"page.htm#intro", "Intro"}, {"terms.htm#HTML", "HTML"}},
         intro,
         "(see)",
         "<H1><A NAME=\"intro\">Intro to HTML</A>" + Link("page.htm#intro") +
             Link("terms.htm#HTML") + "</H1>\r\n<P>See the Intro" + Link("page.htm#intro") +
             ".</P>\r\n",
         3},
        {"inside a link, held to its end",
         {{"i.htm", "Intro"}},
         "<A HREF=\"y.htm\">Intro</A> and Intro",
         "(see)",
         "<A HREF=\"y.htm\">Intro</A>" + Link("i.htm") + " and Intro" + Link("i.htm"),
         2},
        {"NAME with line break and blanks, folded",
         {{"page.htm#X", "x"}, {"o#x", "x"}},
         "<A\r\nNAME = \"x\">x</A>",
         "(see)",
         "<A\r\nNAME = \"x\">x</A>" + Link("o#x"),
         1},
        {"<A> is another tag up to its next >",
         {{"i.htm", "Intro"}},
         "<A>Intro</A> Intro",
         "(see)",
         "<A>Intro</A> Intro" + Link("i.htm"),
         1},
        {"ends inside an anchor: pending links dropped",
         {{"i.htm", "Intro"}},
         "<A HREF=\"y.htm\">Intro",
         "(see)",
         "<A HREF=\"y.htm\">Intro",
         0},
        {"no Text or no Target, no link", {{"", "a"}, {"t", ""}}, "a", "(see)", "a", 0},
        {"empty link text", {{"t", "a"}}, "a", "", "a" + Link("t", ""), 1},
        {"overlapping texts complete together, in list order",
         {{"net.htm", "net"}, {"inet.htm", "Internet"}, {"again.htm", "net"}},
         "Internet!",
         "L",
         "Internet" + Link("net.htm", "L") + Link("inet.htm", "L") + Link("again.htm", "L") + "!",
         3},
        {"found across tags, linked before the next byte",
         {{"i.htm", "Introduction"}},
         "Intro<B>duction</B>",
         "L",
         "Intro<B>duction" + Link("i.htm", "L") + "</B>",
         1},
        {"every occurrence",
         {{"t", "ab"}},
         "abab",
         "L",
         "ab" + Link("t", "L") + "ab" + Link("t", "L"),
         2},
        {"a text of 255 bytes matches once RecentText is full",
         {{"t", text255}},
         "x" + text255 + "q",
         "L",
         "x" + text255 + Link("t", "L") + "q" + Link("t", "L"),
         2},
        {"a text of 256 bytes never matches",
         {{"t", text255 + "q"}},
         text255 + "qq",
         "L",
         text255 + "qq",
         0},
        {"zero byte read like any blank",
         {{"t", std::string("a\0b", 3)}},
         std::string("a\0b", 3),
         "L",
         std::string("a\0b", 3) + Link("t", "L"),
         1},
        {"attribute other than NAME first: no suppression",
         {{"page.htm#N", "t"}},
         "<A HREF=\"#\" NAME=\"n\">t</A>",
         "L",
         "<A HREF=\"#\" NAME=\"n\">t</A>" + Link("page.htm#N", "L"),
         1},
        {"</ABBR> closes an anchor, </> does not",
         {{"t", "a"}},
         "<A NAME=\"q\">a</>a</ABBR>b",
         "L",
         "<A NAME=\"q\">a</>a</ABBR>" + Link("t", "L") + Link("t", "L") + "b",
         2},
        {"text runs across anchor boundaries",
         {{"t", "xy"}},
         "<A HREF=\"q\">x</A>y",
         "L",
         "<A HREF=\"q\">x</A>y" + Link("t", "L"),
         1},
        {"tag bytes are not read", {{"t", "P"}}, "<P>", "L", "<P>", 0},
    };
    Check(cases);
}

// Titles, scripts, styles and text areas are copied unread: a link there would show as
// raw tags in the browser's tab or break the script.
TEST(AutoLink, NothingIsReadOrWrittenInElementsThatHoldNoMarkup) {
    // The skipped bytes neither match nor separate the text around them: in "a<title>x</title>b"
    // the "a" and "b" still join to "ab", and the link follows the "b". Inside an anchor, a title
    // also hides a "</A>" it contains, so the link waits for the later one.
    const std::vector<Case> cases = {
        {"a title", {{"t", "FAQ"}}, "<title>FAQ</title>FAQ", "L", "<title>FAQ</title>FAQ" + Link("t", "L"), 1},
        {"a script in any case, its end tag with more bytes",
         {{"t", "x"}},
         "<SCRIPT type=\"a\">var x='<b>';</scriptx >x",
         "L",
         "<SCRIPT type=\"a\">var x='<b>';</scriptx >x" + Link("t", "L"),
         1},
        {"a style runs to its own end tag",
         {{"t", "p"}},
         "<Style>p</title>p</STYLE\n>",
         "L",
         "<Style>p</title>p</STYLE\n>",
         0},
        {"a text area closed by a slash still runs to its end tag",
         {{"t", "a"}},
         "<textarea/>a</textarea>",
         "L",
         "<textarea/>a</textarea>",
         0},
        {"no end tag: to the end", {{"t", "a"}}, "a<title>a", "L", "a" + Link("t", "L") + "<title>a", 1},
        {"its bytes are not read into RecentText either",
         {{"t", "ab"}},
         "a<title>x</title>b",
         "L",
         "a<title>x</title>b" + Link("t", "L"),
         1},
        {"inside anchor content too",
         {{"t", "a"}},
         "<A HREF=\"y\"><title>a</A>a</title>a</A>",
         "L",
         "<A HREF=\"y\"><title>a</A>a</title>a</A>" + Link("t", "L"),
         1},
        {"names that only begin like them", {{"t", "a"}}, "<titles>a", "L", "<titles>a" + Link("t", "L"), 1},
    };
    // Uses the same prefix and comparisons as the first table.
    Check(cases);
}

}  // namespace
}  // namespace tagloom
