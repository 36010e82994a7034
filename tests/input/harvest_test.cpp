/*
 * Runs HarvestAnchors over small HTML pages, from memory and from a file, and compares the targets
 * and texts it appends to an AnchorList. The prefix goes in front of the name to make the target,
 * and the result tells how many records went in and whether the list was full. The table cases
 * pass through the Harvest helper, which starts from an empty list; tests that need a list with
 * records in it call the function directly.
 */
#include "input/harvest.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "anchors/exchange.h"
#include "base/byte_source.h"
#include "base/sink.h"
#include "tests/support/examples.h"
#include "tests/support/scratch.h"

namespace tagloom {
namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

// Gives back the list as target and text pairs, so that a case needs a single comparison. It suits
// only pages that fit the list, since it expects ListFull to be false.
Pairs Harvest(const std::string& html, const std::string& prefix = "index.htm#") {
    AnchorList list;
    MemorySource source(html);
    HarvestResult result = HarvestAnchors(source, prefix, list);
    Pairs pairs;
    for (std::size_t i = 0; i < list.Count(); ++i) {
        pairs.emplace_back(list.At(i).Target(), list.At(i).Text());
    }
    // Added can equal the list's size because the list started empty. EXPECT is needed here:
    // ASSERT returns without a value, which a function returning Pairs can't do.
    EXPECT_EQ(result.Added, pairs.size());
    EXPECT_FALSE(result.ListFull);
    return pairs;
}

TEST(HarvestAnchors, WorkedExample) {
    AnchorList list;
    MemorySource source(test::Example("anchors.htm"));
    HarvestAnchors(source, "index.htm#", list);
    StringSink text;
    WriteAnchorText(list, text);
    EXPECT_EQ(text.Bytes, test::Example("anchors.expected.anc"));
}

TEST(HarvestAnchors, FollowsItsStateTable) {
    struct Case {
        const char* what;
        std::string html;
        Pairs anchors;
    } cases[] = {
        {"any letter case",
         "<a nAmE=\"x\">t</A><A Name=\"y\">u</a>",
         {{"index.htm#x", "t"}, {"index.htm#y", "u"}}},
        {"NAME must come first", "<A HREF=\"y\" NAME=\"x\">t</A>", {}},
        {"blanks around =", "<A\n\tNAME \r\n= \t\"x\">t</A>", {{"index.htm#x", "t"}}},
        {"single quotes", "<A NAME='x'>t</A>", {}},
        {"no quotes", "<A NAME=x>t</A>", {}},
        {"a blank must follow A", "<AB NAME=\"x\">t</A><A>t</A>", {}},
        {"further attributes", "<A NAME=\"x\" CLASS=\"c\">t</A>", {{"index.htm#x", "t"}}},
        {"name kept as written",
         "<A NAME=\"Two Words&amp;\">t</A>",
         {{"index.htm#Two Words&amp;", "t"}}},
        {"control bytes vanish", "<A NAME=\"a\tb\">x\r\ny\tz</A>", {{"index.htm#ab", "xyz"}}},
        {"the word Data does not disturb", "<P>Data <A NAME=\"x\">t</A>", {{"index.htm#x", "t"}}},
        {"an inner /a ends the element",
         "<A NAME=\"x\">pic <IMG SRC=\"/a/b.gif\"> more</A>",
         {{"index.htm#x", "pic "}}},
        {"a self-closed tag hides up to the next tag's end",
         "<A NAME=\"x\">a<BR/>b<I>c</I>d</A>",
         {{"index.htm#x", "acd"}}},
        {"empty name and content", "<A NAME=\"\"></A>", {{"index.htm#", ""}}},
        {"unclosed element", "<A NAME=\"x\">never closed", {}},
        {"unclosed end tag at the end", "<A NAME=\"x\">t</A", {}},
        {"a zero byte inside is a control byte",
         std::string("<A NAME=\"x\">t\0</A>", 18),
         {{"index.htm#x", "t"}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Harvest(c.html), c.anchors) << c.what;
    }
}

// Only "<" directly followed by A opens an anchor, so the META and LINK tags of a page's
// head are no anchors and do not swallow the page.
TEST(HarvestAnchors, OnlyALessThanFollowedByAOpensAnAnchor) {
    struct Case {
        const char* what;
        std::string html;
        Pairs anchors;
    } cases[] = {
        {"a META with a NAME attribute",
         "<META NAME=\"generator\" CONTENT=\"x\"><P>text <A HREF=\"y\">link</A> more",
         {}},
        {"a viewport META before a real anchor",
         "<meta name=\"viewport\" content=\"w\">\n<p>x</p><a name=\"top\">Top</a>",
         {{"index.htm#top", "Top"}}},
        {"a paragraph that opens with the word A",
         "<P>A <A NAME=\"x\">t</A>",
         {{"index.htm#x", "t"}}},
        {"a second < starts over", "<<A NAME=\"x\">t</A>", {{"index.htm#x", "t"}}},
        {"a blank after <", "< A NAME=\"x\">t</A>", {}},
        {"an end tag before it", "</P><A NAME=\"x\">t</A>", {{"index.htm#x", "t"}}},
    };
    // The link in the first case adds nothing either, because HREF comes where NAME must stand.
    for (const Case& c : cases) {
        EXPECT_EQ(Harvest(c.html), c.anchors) << c.what;
    }
}

TEST(HarvestAnchors, FieldsAreCutAt255AndThePrefixIsPutInFront) {
    std::string name(300, 'n');
    std::string content(300, 'c');
    Pairs got = Harvest("<A NAME=\"" + name + "\">" + content + "</A>");
    ASSERT_EQ(got.size(), 1u);
    // The limit of 255 holds for prefix and name together: index.htm# takes 10 bytes, which leaves
    // 245 of the 300.
    EXPECT_EQ(got[0].first, "index.htm#" + std::string(245, 'n'));
    EXPECT_EQ(got[0].second, std::string(255, 'c'));
    // A prefix longer than a field is cut too, and the element still counts.
    std::string longPrefix(260, 'p');
    got = Harvest("<A NAME=\"x\">t</A>", longPrefix);
    ASSERT_EQ(got.size(), 1u);
    // The prefix alone fills the field, so nothing of the name x is left.
    EXPECT_EQ(got[0].first, std::string(255, 'p'));
    EXPECT_EQ(Harvest("<A NAME=\"x\">t</A>", "readme#"), (Pairs{{"readme#x", "t"}}));
}

TEST(HarvestAnchors, FullListRefusesAndSaysSo) {
    AnchorList list;
    // Stops one short of kMaxCount, so the page's first anchor takes the last slot and the other
    // two find the list full.
    for (std::size_t i = 0; i + 1 < AnchorList::kMaxCount; ++i) {
        ASSERT_TRUE(list.Append({"t", "x"}));
    }
    MemorySource source("<A NAME=\"1\">a</A><A NAME=\"2\">b</A><A NAME=\"3\">c</A>");
    HarvestResult result = HarvestAnchors(source, "p#", list);
    EXPECT_EQ(result.Added, 1u);
    EXPECT_TRUE(result.ListFull);
    EXPECT_EQ(list.Count(), AnchorList::kMaxCount);
    EXPECT_EQ(list.At(list.Count() - 1).Target(), "p#1");
}

TEST(HarvestAnchors, ReadsAFileSourceAndAppendsToWhatIsThere) {
    test::ScratchDir scratch;
    std::string page(600, ' ');  // across the 512-byte buffer
    page += "<a name=\"Intro\">Intro<br>duction</a>";
    std::string tmpl = scratch.Make("page.html", page);
    AnchorList list;
    list.Append({"old", "old"});
    FileSource source(tmpl);
    HarvestResult result = HarvestAnchors(source, "page.html#", list);
    // Removing the page gives the last check a path that can't be opened; such a source adds no
    // anchors.
    std::filesystem::remove(tmpl);
    EXPECT_EQ(result.Added, 1u);
    ASSERT_EQ(list.Count(), 2u);
    // The old record keeps index 0, so the new one must stand at 1.
    EXPECT_EQ(list.At(1).Target(), "page.html#Intro");
    EXPECT_EQ(list.At(1).Text(), "Introduction");
    FileSource missing(tmpl);
    EXPECT_EQ(HarvestAnchors(missing, "p#", list).Added, 0u);
}

}  // namespace
}  // namespace tagloom
