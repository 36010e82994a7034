#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "base/bytes.h"

namespace tagloom {
namespace {

// Every size a word boundary can split differently is copied exactly, and the bytes around
// the copy stay untouched.
TEST(CopyBytes, CopiesThePartAndNothingAroundIt) {
    for (std::size_t size = 0; size <= 40; ++size) {
        std::string text;
        for (std::size_t i = 0; i < size; ++i) {
            text.push_back(static_cast<char>('a' + i % 26));
        }
        std::string room(size + 16, '#');
        CopyBytes(room.data() + 8, text);
        EXPECT_EQ(room, std::string(8, '#') + text + std::string(8, '#')) << size;
    }
}

// The same word built a byte at a time.
std::uint64_t WordByBytes(std::string_view text, std::size_t offset) {
    std::uint64_t word = 0;
    for (std::size_t i = 0; i < 8; ++i) {
        unsigned char byte =
            offset + i < text.size() ? static_cast<unsigned char>(text[offset + i]) : 0;
        word = word << 8 | byte;
    }
    return word;
}

// Short and long texts, offsets inside the first bytes, inside the last eight and past
// the end: the single load of a long text must be shifted exactly as the bytes lie.
TEST(OrderedWordAt, IsTheNextEightBytesFirstHighestWithZerosPastTheEnd) {
    const std::string texts[] = {"",
                                 "a",
                                 "abc",
                                 "abcdefg",
                                 "abcdefgh",
                                 "abcdefghi",
                                 std::string("\xff\x00\x80zyxwvutsrq", 13)};
    for (const std::string& text : texts) {
        for (std::size_t offset = 0; offset <= text.size() + 9; ++offset) {
            EXPECT_EQ(OrderedWordAt(text, offset), WordByBytes(text, offset))
                << text.size() << " bytes from " << offset;
        }
    }
    EXPECT_LT(OrderedWordAt("ab"), OrderedWordAt("ab\x01"));
    EXPECT_LT(OrderedWordAt("a\xff"), OrderedWordAt("b"));
}

}  // namespace
}  // namespace tagloom
