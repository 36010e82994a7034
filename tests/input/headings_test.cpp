/*
 * Runs HarvestHeadings over pages in memory or in a file and compares the anchors it appends. A
 * heading within the chosen level that has text gives one record: the text without inner tags, and
 * a target made of the prefix and that text with blanks turned into underscores. The Harvest
 * helper does this on a fresh list, while tests of appending and of a full list call the function
 * themselves. The last two tests cover reading the level from text and the blank rule on its own.
 */
#include "input/headings.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "base/byte_source.h"
#include "base/bytes.h"

namespace tagloom {
namespace {

using Records = std::vector<std::pair<std::string, std::string>>;  // Target, Text

Records Harvest(const std::string& page, int levels, std::string_view prefix = "index.htm#") {
    AnchorList list;
    MemorySource source(page);
    AppendTally tally = HarvestHeadings(source, prefix, levels, list);
    EXPECT_EQ(tally.Added, list.Count());
    Records records;
    for (std::size_t i = 0; i < list.Count(); ++i) {
        records.emplace_back(list.At(i).Target(), list.At(i).Text());
    }
    return records;
}

const std::string kGettingStarted =
    "<html><body>\r\n<h1>Guide</h1>\r\n<p>Text</p>\r\n"
    "<H2 class=\"x\">Getting started</H2>\r\n</body></html>\r\n";

TEST(HarvestHeadings, LevelDecidesWhichHeadingsCount) {
    EXPECT_EQ(Harvest(kGettingStarted, 1), (Records{{"index.htm#Guide", "Guide"}}));
    EXPECT_EQ(
        Harvest(kGettingStarted, 2),
        (Records{{"index.htm#Guide", "Guide"}, {"index.htm#Getting_started", "Getting started"}}));
    // The level is an upper bound counted from 0: 9 takes both headings of the page, while 0 takes
    // an h0 but no h1.
    EXPECT_EQ(Harvest(kGettingStarted, 9).size(), 2u);
    EXPECT_EQ(Harvest(kGettingStarted, 0), Records{});
    EXPECT_EQ(Harvest("<h0>Zero</h0><h1>One</h1>", 0), (Records{{"index.htm#Zero", "Zero"}}));
}

TEST(HarvestHeadings, ScanFollowsItsTable) {
    // In the zero-byte case the length 12 keeps the bytes after the zero, which a bare literal
    // would lose.
    struct Case {
        const char* what;
        std::string page;
        Records expected;
    } cases[] = {
        {"inner tags dropped", "<h1><b>New</b> items</h1>", {{"p#New_items", "New items"}}},
        {"end tag of another level", "<h1>One</h3>", {{"p#One", "One"}}},
        {"end tag with attributes", "<h1>One</h1 junk>", {{"p#One", "One"}}},
        {"line breaks and tabs vanish", "<h1>Two\r\n\tlines</h1>", {{"p#Twolines", "Twolines"}}},
        {"blanks of the text become _", "<h1> a  b </h1>", {{"p#_a__b_", " a  b "}}},
        {"no text adds nothing", "<h1></h1><h1><img src=x></h1><h1>\r\n</h1>", {}},
        {"HR, HEAD and a higher level passed over",
         "<hr><head><title>T</title></head><h3>Three</h3><h2>Two</h2>",
         {{"p#Two", "Two"}}},
        {"after < only H, right away", "<<h1>A</h1>< h1>B</h1>", {}},
        {"slash counts only after <", "<h1>a<b/>b</h1>", {{"p#ab", "ab"}}},
        {"</x> is an inner tag", "<h1>a</b>b</h1>", {{"p#ab", "ab"}}},
        {"</h without digit is an inner tag", "<h1>a</hx>b</h1>", {{"p#ab", "ab"}}},
        {"<> inside the text", "<h1>a<>b</h1>", {{"p#ab", "ab"}}},
        {"two equal headings give two anchors",
         "<h1>Same</h1><h2>Same</h2>",
         {{"p#Same", "Same"}, {"p#Same", "Same"}}},
        {"heading open at the end adds nothing", "<h1>Open", {}},
        {"end tag open at the end adds nothing", "<h1>Open</h1", {}},
        {"a zero byte inside the text is dropped",
         std::string("<h1>a\0b</h1>", 12),
         {{"p#ab", "ab"}}},
        {"bytes above 127 kept", "<h1>Caf\xe9</h1>", {{"p#Caf\xe9", "Caf\xe9"}}},
    };
    // Runs at level 2, so an h3 is passed over while h1 and h2 count.
    for (const Case& c : cases) {
        EXPECT_EQ(Harvest(c.page, 2, "p#"), c.expected) << c.what;
    }
}

TEST(HarvestHeadings, TextAndTargetCutAt255) {
    std::string longText(300, 'w');
    Records got = Harvest("<h1>" + longText + "</h1>", 1);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].second, std::string(255, 'w'));
    // The prefix takes 10 of the 255 bytes, so the target loses ten more letters than the text
    // does.
    EXPECT_EQ(got[0].first, "index.htm#" + std::string(245, 'w'));  // cut as a whole
}

TEST(HarvestHeadings, ReadsAFileAndAppendsToTheList) {
    std::string path = ::testing::TempDir() + "tagloom-headings.htm";
    // The temporary stream is closed at the end of this statement, so the page is written out
    // before FileSource opens it.
    std::ofstream(path, std::ios::binary) << kGettingStarted;
    AnchorList list;
    list.Append({"kept.htm#k", "Kept"});
    FileSource file(path);
    AppendTally tally = HarvestHeadings(file, "index.htm#", 2, list);
    std::remove(path.c_str());
    EXPECT_EQ(tally.Added, 2u);
    ASSERT_EQ(list.Count(), 3u);
    EXPECT_EQ(list.At(2).Target(), "index.htm#Getting_started");

    // The file was removed above, so the source can't be opened; that adds nothing and leaves the
    // three records in place.
    FileSource missing(path);
    EXPECT_EQ(HarvestHeadings(missing, "index.htm#", 2, list).Added, 0u);
    EXPECT_EQ(list.Count(), 3u);
}

TEST(HarvestHeadings, ReportsHeadingsRefusedByAFullList) {
    AnchorList list;
    // Equal records are accepted one after another, otherwise this loop would not end.
    while (!list.Full()) {
        list.Append({"t", "x"});
    }
    MemorySource source("<h1>A</h1><h1>B</h1>");
    AppendTally tally = HarvestHeadings(source, "p#", 1, list);
    EXPECT_EQ(tally.Added, 0u);
    // Refused counts on past the first failure, so the caller can tell how many headings were
    // lost.
    EXPECT_EQ(tally.Refused, 2u);
}

TEST(ParseHeadingLevels, OnlyOneDigitReads) {
    for (char digit = '0'; digit <= '9'; ++digit) {
        EXPECT_EQ(ParseHeadingLevels(std::string(1, digit)), digit - '0');
    }
    // Failure is nullopt and not 0, because 0 is itself a level that can be entered.
    for (std::string_view bad : {"", " ", "-", "+", "a", "H", "12", "1 ", "\xb2"}) {
        EXPECT_EQ(ParseHeadingLevels(bad), std::nullopt) << '"' << bad << '"';
    }
}

TEST(BlankToUnderscore, EveryBlankBecomesUnderscore) {
    EXPECT_EQ(BlankToUnderscore("    3"), "____3");
    EXPECT_EQ(BlankToUnderscore(""), "");
    // The length 8 takes in the zero byte. Tab, CR, LF and zero become one underscore each, so the
    // string keeps its length.
    EXPECT_EQ(BlankToUnderscore(std::string("a\tb\r\n\0c!", 8)), "a_b___c!");
    EXPECT_EQ(BlankToUnderscore("\x7f\xa0x"), "\x7f\xa0x");  // only codes up to 32
}

}  // namespace
}  // namespace tagloom
