/*
 * Drives the Notepad and Write programs on a headless desktop much as a person would: WinExec
 * starts one, GetTopWindow(0) finds its window, that window's first child is the edit, and
 * messages to either do the work. Answers to message boxes and file dialogs are scripted on
 * desk_.User() before the message that raises them, because SendMessage returns only when the
 * whole exchange is over. Files live in a scratch directory that is also the file dialog's
 * directory. Results are read back from the edit's text, the clipboard, the recorded boxes and the
 * bytes on disk.
 */
#include "win/accessories.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/support/scratch.h"
#include "win/api.h"
#include "win/clipboard.h"
#include "win/exec.h"
#include "win/headless/headless.h"

namespace win {
namespace {

namespace fs = std::filesystem;

class Accessories : public ::testing::Test {
  protected:
    void SetUp() override {
        desk_.User().OnFailure([this](const std::string& m) { failures_.push_back(m); });
        desk_.Front().SetDialogDirectory(dir_);
    }
    void TearDown() override {
        // The streamed message is evaluated only when the check fails, so front() is not reached
        // on an empty list.
        EXPECT_TRUE(failures_.empty()) << failures_.front();
        EXPECT_TRUE(desk_.User().Unused().empty());
    }
    std::string Put(const std::string& name, const std::string& bytes) {
        // The stream is a temporary that closes at the end of this statement, so the bytes are on
        // disk before a program is started on the path. Binary mode keeps \r\n and zero bytes as
        // given.
        std::ofstream(dir_ + "/" + name, std::ios::binary) << bytes;
        return dir_ + "/" + name;
    }
    static std::string File(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        // Stream buffer iterators copy raw bytes without skipping white space. A file that cannot
        // be opened yields an empty string.
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    static std::string EditText(HWND top) {
        // Reads the text from the child's own record, so top must be a live window that has a
        // child.
        return Desktop::Current().Info(GetWindow(top, GW_CHILD))->Text;
    }
    headless::HeadlessDesktop desk_;
    std::vector<std::string> failures_;
    tagloom::test::ScratchDir scratch_;
    // Initialized from scratch_, so it has to stay declared after it.
    std::string dir_ = scratch_.Dir().string();
};

TEST_F(Accessories, NotepadOpensAFileByteForByte) {
    // The length is given because the text holds a zero: without it the string would end after
    // "zero", at 14 bytes instead of 27.
    std::string bytes("line one\r\nzero\0byte\r\n\xe9t\xc3\xa9\r\n", 27);
    std::string path = Put("page.htm", bytes);
    ASSERT_EQ(WinExec("NOTEPAD.EXE " + path, SW_SHOW), 33u);
    HWND top = GetTopWindow(0);
    EXPECT_EQ(GetWindowText(top), "Notepad - page.htm");
    EXPECT_EQ(GetClassName(top), kNotepadClass);
    EXPECT_EQ(GetModuleFileName(GetWindowWord(top, GWW_HINSTANCE)), "NOTEPAD.EXE");
    HWND edit = GetWindow(top, GW_CHILD);
    EXPECT_EQ(GetClassName(edit), "EDIT");
    EXPECT_EQ(EditText(top), bytes);
    // Select all and cut through the first child, as the program drives it.
    SendMessage(top, WM_COMMAND, kNotepadSelectAll, 0);
    SendMessage(edit, WM_CUT, 0, 0);
    EXPECT_EQ(EditText(top), "");
    {
        // The block closes the session before WM_PASTE is sent; an edit pastes nothing while
        // another window holds the clipboard open.
        ClipboardSession clipboard(0);
        EXPECT_EQ(clipboard.Text(), "line one\r\nzero");  // clipboard text ends at its zero
    }
    SendMessage(edit, WM_PASTE, 0, 0);
    EXPECT_EQ(EditText(top), "line one\r\nzero");
    // Saving writes the bytes as they are, then closing asks nothing.
    SendMessage(top, WM_COMMAND, kNotepadSave, 0);
    EXPECT_EQ(File(path), "line one\r\nzero");
    SendMessage(top, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(top));
    EXPECT_TRUE(desk_.User().Boxes().empty());
}

TEST_F(Accessories, NotepadAsksBeforeItDiscardsChanges) {
    std::string path = Put("notes.txt", "old");
    WinExec("notepad " + path, SW_SHOW);
    HWND top = GetTopWindow(0);
    HWND edit = GetWindow(top, GW_CHILD);
    // The text goes in at the caret, which is at the start of a freshly opened file, so "old"
    // becomes "new old".
    SendMessage(edit, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>("new "));
    desk_.User().AnswerQuestion(IDCANCEL);
    SendMessage(top, WM_CLOSE, 0, 0);
    EXPECT_TRUE(IsWindow(top));  // Cancel keeps it open
    desk_.User().AnswerQuestion(IDYES);
    SendMessage(top, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(top));
    EXPECT_EQ(File(path), "new old");
    // One box for each close so far: the cancelled one and the saved one.
    ASSERT_EQ(desk_.User().Boxes().size(), 2u);
    EXPECT_EQ(desk_.User().Boxes()[0].Caption, "Notepad");
    EXPECT_EQ(desk_.User().Boxes()[0].Body,
              "The text in the notes.txt file has changed.\n\nDo you want to save the changes?");
    EXPECT_EQ(desk_.User().Boxes()[0].Buttons(), MB_YESNOCANCEL);

    WinExec("notepad " + path, SW_SHOW);
    top = GetTopWindow(0);
    SendMessage(GetWindow(top, GW_CHILD), EM_REPLACESEL, 0, reinterpret_cast<LPARAM>("x"));
    // With No the window closes but the typed "x" is dropped, so the file keeps what the earlier
    // Yes saved.
    desk_.User().AnswerQuestion(IDNO);
    SendMessage(top, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(top));
    EXPECT_EQ(File(path), "new old");
}

TEST_F(Accessories, UntitledNotepadSavesUnderAChosenName) {
    ASSERT_EQ(WinExec("NOTEPAD.EXE *.*", SW_SHOW), 33u);  // a mask opens no file
    HWND masked = GetTopWindow(0);
    EXPECT_EQ(GetWindowText(masked), "Notepad - (Untitled)");
    WinExec("NOTEPAD.EXE", SW_SHOW);
    HWND top = GetTopWindow(0);
    EXPECT_NE(top, masked);  // every start is a window of its own
    EXPECT_EQ(GetWindowText(top), "Notepad - (Untitled)");
    SendMessage(GetWindow(top, GW_CHILD), EM_REPLACESEL, 0, reinterpret_cast<LPARAM>("hi"));
    // The name has no extension; the file is saved as kept.txt in the directory that SetUp gave to
    // the dialog.
    desk_.User().ChooseFile("kept");
    SendMessage(top, WM_COMMAND, kNotepadSave, 0);
    EXPECT_EQ(File(dir_ + "/kept.txt"), "hi");
    EXPECT_EQ(GetWindowText(top), "Notepad - kept.txt");
    // A name not there yet is a new file of that name.
    WinExec("NOTEPAD.EXE " + dir_ + "/fresh.txt", SW_SHOW);
    EXPECT_EQ(GetWindowText(GetTopWindow(0)), "Notepad - fresh.txt");
    EXPECT_EQ(EditText(GetTopWindow(0)), "");
}

TEST_F(Accessories, WriteShowsADocumentReadOnly) {
    std::string path = Put("TAGLOOMW.WRI", "Help text.\r\n");
    ASSERT_EQ(WinExec("WRITE.EXE " + path, SW_SHOW), 33u);
    HWND top = GetTopWindow(0);
    EXPECT_EQ(GetWindowText(top), "Write - TAGLOOMW.WRI");
    HWND edit = GetWindow(top, GW_CHILD);
    SendMessage(edit, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>("typed"));
    SendMessage(edit, WM_CUT, 0, 0);
    EXPECT_EQ(EditText(top), "Help text.\r\n");
    // The low word is the start and the high word the end, so this selects the first four
    // characters, "Help". Selecting and copying still work where typing and cutting do not.
    SendMessage(edit, EM_SETSEL, 0, MAKELPARAM(0, 4));
    SendMessage(edit, WM_COPY, 0, 0);
    ClipboardSession clipboard(0);
    EXPECT_EQ(clipboard.Text(), "Help");
}

// Both fill their window with the edit, whatever size the window is given.
TEST_F(Accessories, TheEditFollowsTheWindowsSize) {
    for (const char* command : {"NOTEPAD.EXE", "WRITE.EXE nothing.wri"}) {
        SCOPED_TRACE(command);
        ASSERT_EQ(WinExec(command, SW_SHOW), 33u);
        HWND top = GetTopWindow(0);
        RECT r;
        GetWindowRect(top, &r);
        MoveWindow(top, r.left, r.top, 700, 500, true);
        RECT client, edit;
        GetClientRect(top, &client);
        GetWindowRect(GetWindow(top, GW_CHILD), &edit);
        // Only the sizes are compared: GetWindowRect gives screen positions while a client
        // rectangle starts at 0,0.
        EXPECT_EQ(edit.Width(), client.Width());
        EXPECT_EQ(edit.Height(), client.Height());
        EXPECT_LT(client.Width(), 700);  // the frame is outside the client area
        EXPECT_GT(client.Width(), 600);
        DestroyWindow(top);
    }
}

}  // namespace
}  // namespace win
