/*
 * Checks the conversions between two option values and their fields in both directions: a number
 * held in 16 signed bits, and a character for which an empty field means zero.
 */
#include <gtest/gtest.h>

#include <string>

#include "ops/options.h"

namespace tagloom {
namespace {

TEST(HeadLevelsField, KeepsEntriesUpTo32767AndBoundsTheRest) {
    struct Case {
        std::uint32_t entered;
        std::int16_t held;
    };
    // A plain cast to 16 bits would give -32768 for 32768 and -1 for 65535, so larger entries have
    // to stop at 32767.
    for (Case c : {Case{0, 0}, Case{1, 1}, Case{12, 12}, Case{32767, 32767}, Case{32768, 32767},
                   Case{65535, 32767}, Case{4000000000u, 32767}}) {
        EXPECT_EQ(HeadLevelsFromField(c.entered), c.held) << c.entered;
    }
    EXPECT_EQ(HeadLevelsFieldText(0), "0");
    EXPECT_EQ(HeadLevelsFieldText(32767), "32767");
    EXPECT_EQ(HeadLevelsFieldText(-1), "65535");  // shown unsigned, as the field reads it
}

TEST(UrlTagField, FirstCharacterOrZero) {
    EXPECT_EQ(UrlTagFromField("^"), '^');
    EXPECT_EQ(UrlTagFromField("#!"), '#');
    EXPECT_EQ(UrlTagFromField(""), '\0');
    EXPECT_EQ(UrlTagFieldText(' '), " ");
    EXPECT_EQ(UrlTagFieldText('\0'), "");
    EXPECT_EQ(UrlTagFromField(UrlTagFieldText('\0')), '\0');
}

}  // namespace
}  // namespace tagloom
