// The shipped scans against the plain loops on many generated documents and lists.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "base/sink.h"
#include "rewrite/anchored_writer.h"
#include "rewrite/auto_link.h"
#include "rewrite/placement_scan.h"
#include "tests/rewrite/generate.h"
#include "tests/rewrite/helpers.h"
#include "tests/rewrite/reference.h"

namespace tagloom {
namespace {

// The anchor-text scan, the writer on its hits, and the auto-link scan, each against its
// plain loop.
void ExpectTextScansMatch(const DocumentBuffer& doc, const AnchorList& anchors,
                          std::uint32_t seed) {
    HitList shipped;
    HitList plain;
    ScanAnchorTexts(doc, anchors, shipped);
    reference::ScanAnchorTexts(doc, anchors, plain);
    ASSERT_EQ(shipped, plain) << "anchor texts, seed " << seed;

    StringSink written;
    std::string expected;
    WriteAnchoredDocument(doc, shipped, "*", "_549811147", written);
    reference::WriteAnchoredDocument(doc, plain, "*", "_549811147", expected);
    ASSERT_EQ(written.Bytes, expected) << "writer, seed " << seed;

    StringSink linked;
    std::string linkedPlain;
    std::uint64_t count = AutoLink(doc, anchors, "page.htm#", "L", linked);
    ASSERT_EQ(count, reference::AutoLink(doc, anchors, "page.htm#", "L", linkedPlain))
        << "auto-link count, seed " << seed;
    ASSERT_EQ(linked.Bytes, linkedPlain) << "auto-link, seed " << seed;
}

TEST(Differential, ShippedScansMatchThePlainLoops) {
    for (std::uint32_t seed = 1; seed <= 1500; ++seed) {
        generate::Maker make(seed);
        AnchorList anchors;
        make.Fill(anchors, make.Below(40));
        DocumentBuffer doc{make.Document(make.Below(120))};

        ExpectTextScansMatch(doc, anchors, seed);
        if (HasFatalFailure()) {
            return;
        }

        // The heading scan appends: each side runs on its own copy of the list.
        AnchorList mine;
        AnchorList theirs;
        for (std::size_t i = 0; i < anchors.Count(); ++i) {
            mine.Append(anchors.At(i));
            theirs.Append(anchors.At(i));
        }
        HitList headings;
        HitList headingsPlain;
        AppendTally a = ScanHeadings(doc, "page.htm#", mine, headings);
        AppendTally b = reference::ScanHeadings(doc, "page.htm#", theirs, headingsPlain);
        ASSERT_EQ(a.Added, b.Added) << "headings, seed " << seed;
        ASSERT_EQ(mine.Count(), theirs.Count());
        for (std::size_t i = 0; i < mine.Count(); ++i) {
            ASSERT_EQ(CompareAnchors(mine.At(i), theirs.At(i)), 0) << "headings, seed " << seed;
        }
        ASSERT_EQ(testing::Spots(mine, headings), testing::Spots(theirs, headingsPlain))
            << "headings, seed " << seed;
        StringSink headingsWritten;
        std::string headingsExpected;
        WriteAnchoredDocument(doc, headings, "*", "_549811147", headingsWritten);
        reference::WriteAnchoredDocument(doc, headingsPlain, "*", "_549811147", headingsExpected);
        ASSERT_EQ(headingsWritten.Bytes, headingsExpected) << "headings writer, seed " << seed;
    }
}

// Lists long enough that the automaton has full rows beyond the root's children and
// sparse levels below them: every text of one or two letters, and long ones that all
// begin "ab", so that failures from deep nodes land in rows that differ from the root's.
TEST(Differential, LongListsMatchThePlainLoops) {
    for (std::uint32_t seed = 1; seed <= 3; ++seed) {
        std::mt19937 rng(seed);
        auto below = [&](std::size_t n) {
            return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng);
        };
        auto letters = [&](std::size_t n) {
            std::string w;
            for (; n > 0; --n) {
                w += static_cast<char>('a' + below(5));
            }
            return w;
        };
        std::vector<std::string> texts;
        for (char first = 'a'; first <= 'e'; ++first) {
            texts.emplace_back(1, first);
            for (char second = 'a'; second <= 'e'; ++second) {
                texts.push_back({first, second});
            }
        }
        while (texts.size() < 430) {
            texts.push_back("ab" + letters(6 + below(5)));
        }
        AnchorList anchors;
        for (std::size_t i = 0; i < texts.size(); ++i) {
            anchors.Append(Anchor{"page.htm#" + std::to_string(i % 7), texts[below(texts.size())]});
        }
        std::string text;
        while (text.size() < 4000) {
            text += below(2) ? texts[below(texts.size())] : letters(1 + below(8));
            text += below(3) ? "" : below(9) ? " " : "<P>";
        }
        DocumentBuffer doc{text};

        ExpectTextScansMatch(doc, anchors, seed);
        if (HasFatalFailure()) {
            return;
        }
    }
}

}  // namespace
}  // namespace tagloom
