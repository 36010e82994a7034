#include <gtest/gtest.h>

#include <random>
#include <string>

#include "rewrite/occurrence_filter.h"

namespace tagloom {
namespace {

OccurrenceFilter Over(std::string_view run) {
    OccurrenceFilter filter;
    for (char c : run) {
        filter.Add(static_cast<unsigned char>(c));
    }
    return filter;
}

// Whatever occurs must pass: a text left out would lose its links.
TEST(OccurrenceFilter, EveryPieceOfTheRunPasses) {
    std::mt19937 rng(3);
    for (int round = 0; round < 20; ++round) {
        std::string run;
        std::size_t size = 1 + rng() % 300;
        while (run.size() < size) {
            run += static_cast<char>(round % 2 ? rng() % 256 : 'a' + rng() % 3);
        }
        OccurrenceFilter filter = Over(run);
        for (std::size_t from = 0; from < run.size(); ++from) {
            for (std::size_t length = 1; length <= 40 && from + length <= run.size(); ++length) {
                ASSERT_TRUE(filter.MayOccur(std::string_view(run).substr(from, length)))
                    << "round " << round << " from " << from << " length " << length;
            }
        }
    }
}

TEST(OccurrenceFilter, RulesOutTextsWithAPieceTheRunLacks) {
    const OccurrenceFilter filter = Over(std::string("abcdef\0g", 8));
    const struct {
        std::string_view text;
        bool passes;
    } cases[] = {
        {"x", false},                         // a byte
        {"ba", false},                        // a pair
        {"abd", false},                       // the second pair
        {"abce", false},                      // a run of four
        {"bcdefg", false},                    // the last run of four
        {std::string_view("f\0g", 3), true},  // a byte 0 like any other
        {"cdef", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(filter.MayOccur(c.text), c.passes) << c.text;
    }
    // Runs shorter than the pieces keep what they have.
    EXPECT_TRUE(Over("ab").MayOccur("ab"));
    EXPECT_FALSE(Over("a").MayOccur("aa"));
    EXPECT_TRUE(Over("aaa").MayOccur("aa"));
    EXPECT_FALSE(Over("aaa").MayOccur("aaaa"));
}

}  // namespace
}  // namespace tagloom
