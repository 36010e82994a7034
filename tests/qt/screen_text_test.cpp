// An edit's bytes and its widget's text: what the person changes on the screen goes back
// into the bytes, and only that.
#include <gtest/gtest.h>

#include <string>

#include "win/qt/screen_text.h"

namespace win::qt {
namespace {

TEST(ScreenText, EditsKeepTheBytesTheyDidNotTouch) {
    struct Case {
        const char* What;
        std::string Bytes;
        QString Before, After;
        qsizetype Cursor;
        std::string Expected;
    };
    const Case cases[] = {
        {"typed after a CR LF", "a\r\nb", "a\nb", "a\nbx", 4, "a\r\nbx"},
        {"a lone CR stays one", "a\rb", "a\nb", "a\nbx", 4, "a\rbx"},
        {"an LF alone stays one", "a\nb", "a\nb", "xa\nb", 1, "xa\nb"},
        {"a typed line end is CR LF", "ab", "ab", "a\nb", 2, "a\r\nb"},
        {"a byte that is no UTF-8 stays", "\xff" "z", QStringLiteral(u"\uFFFDz"), QStringLiteral(u"\uFFFDzy"), 3, "\xff" "zy"},
        {"deleted across a line end", "a\r\nb\r\nc", "a\nb\nc", "a\nc", 2, "a\r\nc"},
        {"a screen of another length: all from the screen", "abc", "abcde", "abcdef", 6,
         "abcdef"},
        {"UTF-8 replaced whole", "\xc3\xa9", QStringLiteral(u"\u00e9"), QStringLiteral(u"\u00e8"), 1, "\xc3\xa8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        EXPECT_EQ(ApplyScreenEdit(c.Bytes, c.Before, c.After, c.Cursor), c.Expected);
    }
}

TEST(ScreenText, DifferencesEndAtTheCursorAndNeverSplitACharacter) {
    // "aa" to "aaa" with the cursor after the first: the new letter is the first.
    EXPECT_EQ(Differ("aa", "aaa", 1), (Difference{0, 2}));
    EXPECT_EQ(Differ("aa", "aaa", 3), (Difference{2, 0}));
    // Two emoji that share their high surrogate differ as whole characters.
    EXPECT_EQ(Differ(QStringLiteral(u"\U0001F600"), QStringLiteral(u"\U0001F601"), 2), (Difference{0, 0}));
}

TEST(ScreenText, PositionsBothWays) {
    struct Case {
        std::string Bytes;
        std::size_t Offset;
        bool Multiline;
        int Screen;
    };
    const Case cases[] = {
        {"a\r\nb", 3, true, 2}, {"a\r\nb", 3, false, 3}, {"\xc3\xa9x", 2, false, 1},
        {"ab", 9, false, 2},  // past the end: the end
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Bytes);
        EXPECT_EQ(ScreenPos(c.Bytes, c.Offset, c.Multiline), c.Screen);
    }
    EXPECT_EQ(BytePos("a\nb", 2, true), 3u);
    EXPECT_EQ(BytePos(QStringLiteral(u"\u00e9x"), 1, false), 2u);
    EXPECT_EQ(ScreenToBytes("a\r\n\xc3\xa9", 3), (std::vector<std::size_t>{0, 1, 3, 5}));
    EXPECT_TRUE(ScreenToBytes("abc", 5).empty());
}

}  // namespace
}  // namespace win::qt
