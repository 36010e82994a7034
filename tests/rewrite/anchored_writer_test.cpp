/*
 * Checks how a document is rewritten with named anchors and links, from the time stamp that makes
 * generated names up to the finished bytes. A file's date is packed into a number and padded into
 * a stamp, and the stamp plus a hit number names the repeated occurrences of an anchor. The
 * document tests first fill an anchor list and a hit list with one of the scans, then write the
 * document from its buffer and compare whole outputs. The hits point into the anchor list, so the
 * list has to outlive them. Most expected texts contain one fixed stamp, which keeps them
 * independent of the clock.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>

#include "anchors/exchange.h"
#include "base/byte_source.h"
#include "base/sink.h"
#include "rewrite/anchored_writer.h"
#include "rewrite/placement_scan.h"
#include "tests/rewrite/helpers.h"
#include "tests/support/examples.h"
#include "tests/support/scratch.h"

namespace tagloom {
namespace {

using testing::Add;
using testing::Doc;

// std::tm counts years from 1900 and months from 0, so June 1996 is stored as 96 and 5. The fields
// not set here stay zero.
std::tm Local(int year, int month, int day, int hour, int minute, int second) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    return t;
}

// 5 June 1996, 14:30:22.
const std::string kStamp = RunStamp(PackFatDateTime(Local(1996, 6, 5, 14, 30, 22)));

// The fields sit side by side in one 32-bit number: years since 1980 from bit 25, month from 21,
// day from 16, hour from 11, minute from 5, then half the seconds. For kStamp that is 16<<25 |
// 6<<21 | 5<<16 | 14<<11 | 30<<5 | 11 = 549811147, nine digits, so one underscore fills it to ten.
TEST(RunStamp, PacksDateAndTimeAsFatDoesAndPads) {
    EXPECT_EQ(PackFatDateTime(Local(1996, 6, 5, 14, 30, 22)), 549811147);
    EXPECT_EQ(kStamp, "_549811147");
    EXPECT_EQ(RunStamp(0), "_________0");
    // Seconds count in twos; the earliest packable moment.
    EXPECT_EQ(PackFatDateTime(Local(1980, 1, 1, 0, 0, 1)), (1 << 21) | (1 << 16));
    // From 2044 the sign bit is set: the number is longer than 10 and is not cut.
    EXPECT_EQ(RunStamp(PackFatDateTime(Local(2044, 1, 1, 0, 0, 0))), "-2145320960");
    // The sign counts toward the width: -6307971 has eight characters and gets two underscores.
    EXPECT_EQ(RunStamp(PackFatDateTime(Local(2107, 12, 31, 23, 59, 59))), "__-6307971");
    // Years outside 1980 to 2107 don't fit the seven year bits and give 0 instead of wrapping
    // round.
    EXPECT_EQ(PackFatDateTime(Local(1979, 12, 31, 23, 59, 59)), 0);
    EXPECT_EQ(PackFatDateTime(Local(2108, 1, 1, 0, 0, 0)), 0);
}

TEST(RunStamp, ComesFromTheOpenFile) {
    test::ScratchDir scratch;
    std::string path = scratch.PathOf("stamp.htm");
    const char* oldTz = std::getenv("TZ");
    // Copied before TZ is changed, because setenv may invalidate the pointer that getenv returned.
    // The zone is fixed at UTC so that the local time read from the file is the same on every
    // machine.
    std::string savedTz = oldTz ? oldTz : "";
    ::setenv("TZ", "UTC0", 1);
    ::tzset();
    {
        FileSink sink(path);
        ASSERT_GE(sink.Fd(), 0);
        // 1996-06-05 14:30:22 UTC
        timespec times[2] = {{833985022, 0}, {833985022, 0}};
        ASSERT_EQ(::futimens(sink.Fd(), times), 0);
        EXPECT_EQ(RunStamp(FileDateTime(sink.Fd())), "_549811147");
        sink.Close();
        EXPECT_EQ(FileDateTime(sink.Fd()), 0);  // closed: no date to read
    }
    if (oldTz) {
        ::setenv("TZ", savedTz.c_str(), 1);
    } else {
        ::unsetenv("TZ");
    }
    ::tzset();
}

TEST(Names, OccurrenceNamesAndFragments) {
    // The number is filled with underscores to five places, so 2 becomes "____2" after the stamp,
    // while 65526 fills all five.
    EXPECT_EQ(OccurrenceName(kStamp, 2), "_549811147____2");
    EXPECT_EQ(OccurrenceName(kStamp, 65526), "_54981114765526");
    // The fragment is what follows the first #, further # signs included; a target without one is
    // used whole.
    const std::pair<std::string, std::string> fragments[] = {{"terms.htm#HTML", "HTML"},
                                                             {"chapter2.htm", "chapter2.htm"},
                                                             {"a.htm#b#c", "b#c"},
                                                             {"", ""},
                                                             {"x.htm#", ""},
                                                             {"#top", "top"}};
    for (const auto& [target, fragment] : fragments) {
        EXPECT_EQ(AnchorFragment(Anchor{target, "t"}), fragment) << target;
    }
    EXPECT_EQ(RightAligned(3, 5), "    3");
    EXPECT_EQ(RightAligned(0, 5), "    0");
    EXPECT_EQ(RightAligned(123456, 5), "123456");
}

// Also checks that the returned count equals the number of hits, which holds even for the
// malformed hits tested below.
std::string Written(const DocumentBuffer& doc, const HitList& hits, std::string_view linkText) {
    StringSink out;
    EXPECT_EQ(WriteAnchoredDocument(doc, hits, linkText, kStamp, out), hits.size());
    return out.Bytes;
}

TEST(WriteAnchoredDocument, AnchorTextsExample) {
    AnchorList anchors;
    MemorySource list(test::Example("autoanchor.anc"));
    ParseAnchorText(list, anchors);
    DocumentBuffer doc = Doc(test::Example("autoanchor.htm"));
    HitList hits;
    ScanAnchorTexts(doc, anchors, hits);
    EXPECT_EQ(hits.size(), 3u);
    EXPECT_EQ(Written(doc, hits, "*"), test::Example("autoanchor.expected.htm"));
}

TEST(WriteAnchoredDocument, HeadingsExample) {
    AnchorList anchors;
    DocumentBuffer doc = Doc(test::Example("headings.htm"));
    HitList hits;
    // The list starts empty: the scan itself adds an anchor for each new heading, which is why the
    // list is compared as well.
    ScanHeadings(doc, "page.htm#", anchors, hits);
    EXPECT_EQ(hits.size(), 3u);
    EXPECT_EQ(Written(doc, hits, "*"), test::Example("headings.expected.htm"));
    StringSink listText;
    WriteAnchorText(anchors, listText);
    EXPECT_EQ(listText.Bytes, test::Example("headings.expected.anc"));
}

TEST(WriteAnchoredDocument, Shapes) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> anchors;
        std::string doc;
        std::string linkText;
        std::string expected;
    };
    // The first occurrence carries the anchor's own name around its text. Later ones get an empty
    // anchor with a generated name before their text. Each links to the next and the last links
    // back to the first; a lone occurrence gets no link. The generated number is the hit's
    // zero-based index over the whole document, not within its chain: in "abab" the second "a" is
    // hit 2 and the second "b" is hit 3.
    const std::vector<Case> cases = {
        {"no hits: a plain copy, also past a zero byte",
         {},
         std::string("a<b>\0c", 6),
         "*",
         std::string("a<b>\0c", 6)},
        {"Target without #",
         {{"chapter2.htm", "ch"}},
         "ch",
         "*",
         "\r\n<A NAME=\"chapter2.htm\">ch</A>\r\n"},
        {"Target with several #", {{"a.htm#b#c", "x"}}, "x", "*", "\r\n<A NAME=\"b#c\">x</A>\r\n"},
        {"first, middle and last of three, empty link text",
         {{"t#F", "ab"}},
         "ab-ab-ab",
         "",
         "\r\n<A NAME=\"F\">ab</A>\r\n\r\n<A HREF=\"#_549811147____1\"></A>\r\n-"
         "\r\n<A NAME=\"_549811147____1\"></A>\r\nab\r\n<A HREF=\"#_549811147____2\"></A>\r\n-"
         "\r\n<A NAME=\"_549811147____2\"></A>\r\nab\r\n<A HREF=\"#F\"></A>\r\n"},
        {"chains of two anchors interleave",
         {{"#a", "a"}, {"#b", "b"}},
         "abab",
         "L",
         "\r\n<A NAME=\"a\">a</A>\r\n\r\n<A HREF=\"#_549811147____2\">L</A>\r\n"
         "\r\n<A NAME=\"b\">b</A>\r\n\r\n<A HREF=\"#_549811147____3\">L</A>\r\n"
         "\r\n<A NAME=\"_549811147____2\"></A>\r\na\r\n<A HREF=\"#a\">L</A>\r\n"
         "\r\n<A NAME=\"_549811147____3\"></A>\r\nb\r\n<A HREF=\"#b\">L</A>\r\n"},
    };
    for (const Case& c : cases) {
        AnchorList anchors;
        Add(anchors, c.anchors);
        DocumentBuffer doc = Doc(c.doc);
        HitList hits;
        ScanAnchorTexts(doc, anchors, hits);
        EXPECT_EQ(Written(doc, hits, c.linkText), c.expected) << c.name;
    }
}

TEST(WriteAnchoredDocument, EmptyHeadingAndReusedForeignAnchor) {
    AnchorList anchors;
    Add(anchors, {{"other.htm#sec2", "Overview"}});
    // The second heading matches an anchor by its text although the target names another file, so
    // the fragment "sec2" is used and nothing is made from "page.htm#". The empty heading still
    // gets an anchor, with an empty name.
    DocumentBuffer doc = Doc("<H1></H1><H2>Overview</H2>");
    HitList hits;
    ScanHeadings(doc, "page.htm#", anchors, hits);
    EXPECT_EQ(Written(doc, hits, "*"),
              "<H1>\r\n<A NAME=\"\"></A>\r\n</H1><H2>\r\n<A NAME=\"sec2\">Overview</A>\r\n</H2>");
}

// The anchor of a heading that spans lines wraps its bytes as written, line break and all,
// though its Text has none; a second such heading reuses the anchor.
TEST(WriteAnchoredDocument, HeadingsThatSpanLinesKeepTheirBytes) {
    AnchorList anchors;
    DocumentBuffer doc = Doc("<H2>Getting\r\nstarted</H2><H2>Getting\nstarted</H2>");
    HitList hits;
    ScanHeadings(doc, "page.htm#", anchors, hits);
    // One anchor for both headings shows that CR LF and a lone LF compare as equal. Its name comes
    // from the first heading, whose two line-end bytes became two underscores.
    ASSERT_EQ(anchors.Count(), 1u);
    EXPECT_EQ(Written(doc, hits, "*"),
              "<H2>\r\n<A NAME=\"Getting__started\">Getting\r\nstarted</A>\r\n"
              "\r\n<A HREF=\"#_549811147____1\">*</A>\r\n</H2>"
              "<H2>\r\n<A NAME=\"_549811147____1\"></A>\r\nGetting\nstarted"
              "\r\n<A HREF=\"#Getting__started\">*</A>\r\n</H2>");
}

TEST(WriteAnchoredDocument, BadHitsNeverCopyTwiceOrReadPastTheEnd) {
    AnchorList anchors;
    Add(anchors, {{"#x", "xyz"}});
    DocumentBuffer doc = Doc("abxy");
    // In a buffer of four bytes, the first hit runs one byte past the end, the second starts
    // before the first, and the third starts beyond the end.
    HitList hits = {{&anchors.At(0), 2, 3}, {&anchors.At(0), 1, 3}, {&anchors.At(0), 99, 3}};
    std::string out = Written(doc, hits, "*");
    EXPECT_EQ(out.substr(0, 2), "ab");
    EXPECT_EQ(out.find("abxy"), std::string::npos);
}

// The command writes over the file it read: the engine works from the buffer alone.
TEST(WriteAnchoredDocument, OutputFileMayBeTheInputFile) {
    test::ScratchDir scratch;
    std::string path = scratch.PathOf("same.htm");
    // The temporary stream closes at the end of this statement, so the bytes are on disk before
    // the file is read.
    std::ofstream(path, std::ios::binary) << "<P>HTML</P>";
    DocumentBuffer doc;
    ASSERT_EQ(ReadDocumentFile(path, doc), LoadResult::Loaded);
    AnchorList anchors;
    Add(anchors, {{"t#H", "HTML"}});
    HitList hits;
    ScanAnchorTexts(doc, anchors, hits);
    {
        FileSink sink(path);
        // The stamp has to be taken while the sink is open. It changes with the clock, but a
        // single hit needs no generated name, so the expected text stays fixed.
        WriteAnchoredDocument(doc, hits, "*", RunStamp(FileDateTime(sink.Fd())), sink);
        EXPECT_TRUE(sink.Close());
    }
    std::ifstream in(path, std::ios::binary);
    std::string back((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(back, "<P>\r\n<A NAME=\"H\">HTML</A>\r\n</P>");
}

}  // namespace
}  // namespace tagloom
