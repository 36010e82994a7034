/*
 * Tests the choice of a file and what follows from it: the fields of State().File and the status
 * label, the size limit and message boxes of LoadDocument, and the bytes a ClipboardSource hands
 * out. A file test queues the user's answer on User(), calls the code, and then compares the
 * state, the recorded dialogs and the boxes. The clipboard test sets the clipboard first, builds a
 * source on it and empties that source through Drain.
 */
#include <cstring>
#include <filesystem>

#include "app/clipboard_source.h"
#include "app/file_choice.h"
#include "tests/app/scenario.h"
#include "win/api.h"
#include "win/clipboard.h"

namespace tagloom::test {
namespace {

class FileChoiceTest : public Scenario {};

// Ok() is asked before the first read, so a source with nothing to give yields an empty string.
// Zero bytes are kept, which lets the callers see a terminator.
std::string Drain(ByteSource& source) {
    std::string seen;
    while (source.Ok()) {
        seen.push_back(static_cast<char>(source.ReadByte()));
    }
    return seen;
}

TEST_F(FileChoiceTest, ChoiceUpdatesCurrentFileAndTheStatusLabel) {
    State().File.Name = "index";
    State().File.Ext = ".ANC";
    // The dot in Sub.Dir must not count as an extension: List has none of its own, so .anc is
    // still added.
    User().ChooseFile("Sub.Dir/List");  // typed without extension
    std::filesystem::create_directory(PathOf("Sub.Dir"));
    ASSERT_TRUE(ChooseFile(State(), FileChoice::Save));
    EXPECT_EQ(User().FileDialogs().back().Caption, "File Save As");
    EXPECT_EQ(User().FileDialogs().back().InitialName, "index.ANC");
    std::string path = PathOf("Sub.Dir/List.anc");  // the mask's extension, in lower case
    EXPECT_EQ(State().File.Path, path);
    EXPECT_EQ(State().File.Dir, PathOf("Sub.Dir/"));
    EXPECT_EQ(State().File.Name, "List");
    EXPECT_EQ(State().File.Ext, ".anc");
    EXPECT_EQ(Label(kStatusLabelId), path);
    EXPECT_EQ(TakeBoxes(), Boxes{});
}

TEST_F(FileChoiceTest, CancelLeavesEverythingButTheCallersMask) {
    User().ChooseFile("page.htm");
    ASSERT_TRUE(ChooseFile(State(), FileChoice::Open));
    // Only the mask changes here. After the cancelled dialog Ext says .ANC while Path still ends
    // in .htm, so the two can differ.
    State().File.Ext = ".ANC";
    User().CancelFile();
    EXPECT_FALSE(ChooseFile(State(), FileChoice::Open));
    EXPECT_EQ(User().FileDialogs().back().InitialName, "page.ANC");
    EXPECT_EQ(State().File.Path, PathOf("page.htm"));
    EXPECT_EQ(State().File.Name, "page");
    EXPECT_EQ(State().File.Ext, ".ANC");
    EXPECT_EQ(Label(kStatusLabelId), PathOf("page.htm"));
}

TEST_F(FileChoiceTest, LoadDocumentLimitsAndMessages) {
    std::string max = Write("max.txt", std::string(kMaxDocumentSize, 'a'));
    User().ChooseFile(max);
    std::optional<DocumentBuffer> doc = LoadDocument(State());
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->Size(), kMaxDocumentSize);
    // Data() is readable at index Size(): a zero stands there even for a document of the largest
    // size, and also for an empty one.
    EXPECT_EQ(doc->Data()[doc->Size()], '\0');
    EXPECT_EQ(User().FileDialogs().back().InitialName, "*.*");

    std::string over = Write("over.txt", std::string(kMaxDocumentSize + 1, 'a'));
    User().ChooseFile(over);
    EXPECT_FALSE(LoadDocument(State()));
    EXPECT_EQ(User().FileDialogs().back().InitialName, "max.*");  // Ext ".*" first
    User().ChooseFile(Write("empty.txt", ""));
    doc = LoadDocument(State());
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->Size(), 0u);
    EXPECT_EQ(doc->Data()[0], '\0');
    User().ChooseFile("gone.txt");
    EXPECT_FALSE(LoadDocument(State()));
    // Cancel gives no document, just as a failure does, but adds no box; the two boxes below come
    // from over.txt and gone.txt.
    User().CancelFile();
    EXPECT_FALSE(LoadDocument(State()));
    EXPECT_EQ(TakeBoxes(), (Boxes{{"File too large to process:", over, kStop, false},
                                  {"Could not open file:", PathOf("gone.txt"), kStop, false}}));
}

TEST_F(FileChoiceTest, ClipboardSourceTakesAPrivateCopyOfTheText) {
    PutClipboard(std::nullopt);
    ClipboardSource none(Main());
    EXPECT_EQ(Drain(none), "");
    PutClipboard("");
    ClipboardSource empty(Main());
    EXPECT_EQ(Drain(empty), "");
    PutClipboard("abc");
    ClipboardSource source(Main());
    PutClipboard("changed");  // the copy was taken when the source was made
    // The terminator is delivered as a fourth byte, though an empty text gives no byte at all. The
    // explicit length is needed because a plain literal would end at the zero.
    EXPECT_EQ(Drain(source), std::string("abc\0", 4));
    {
        win::ClipboardSession other(OtherProgramWindow());  // held open by another program
        ClipboardSource refused(Main());
        EXPECT_EQ(Drain(refused), "");
    }
    // A block with bytes after its zero: the text ends at the zero.
    {
        win::ClipboardSession session(0);
        win::EmptyClipboard();
        // GHND clears the block, so the sixth byte is zero after five are copied. SetClipboardData
        // hands the block to the clipboard, so the test does not free it.
        win::HGLOBAL block = win::GlobalAlloc(win::GHND, 6);
        std::memcpy(win::GlobalLock(block), "ab\0cd", 5);
        win::SetClipboardData(win::CF_TEXT, block);
    }
    ClipboardSource cut(Main());
    EXPECT_EQ(Drain(cut), std::string("ab\0", 3));
    EXPECT_TRUE(win::OpenClipboard(OtherProgramWindow()));  // the source closed it again
    win::CloseClipboard();
}

}  // namespace
}  // namespace tagloom::test
