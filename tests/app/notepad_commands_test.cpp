/*
 * Tests the buttons that work through other programs: viewing the current file in Notepad, sending
 * the anchor list to Notepad and back, and opening the help document in Write. The list travels
 * over the clipboard. The view button starts or finds Notepad, State().Wait tracks the wait for
 * its window, the text is pasted, and the transfer window appears; its button copies the edited
 * text back and has the main window delete and paste. Much of this happens after the click
 * returns, so tests call Settle or Pump before they check.
 */
#include <filesystem>

#include "anchors/exchange.h"
#include "app/command_table.h"
#include "app/notepad_commands.h"
#include "app/transfer_window.h"
#include "tests/app/scenario.h"
#include "win/accessories.h"
#include "win/api.h"
#include "win/desktop.h"
#include "win/dialog.h"
#include "win/exec.h"

namespace tagloom::test {
namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

class NotepadCommands : public Scenario {
  protected:
    // Windows whose class is `cls`, top first.
    std::vector<win::HWND> WindowsOf(const char* cls) {
        std::vector<win::HWND> found;
        for (win::HWND w = win::GetTopWindow(0); w != 0;
             w = win::GetNextWindow(w, win::GW_HWNDNEXT)) {
            if (win::GetClassName(w) == cls) {
                found.push_back(w);
            }
        }
        return found;
    }
    // Both accessories keep their text in a child window, so the text is read from the first child
    // and not from the top window, which holds the caption.
    static std::string EditText(win::HWND top) {
        return win::Desktop::Current().Info(win::GetWindow(top, win::GW_CHILD))->Text;
    }
    // NOTEPAD.EXE as a recorder of its command tails; `starts` says whether it starts.
    void RecordNotepad(bool starts) {
        // Registering again replaces the program, so a test can switch from starting to refusing
        // halfway. The function writes to this fixture's tails_ and must not be run once the
        // fixture is gone.
        win::RegisterDesktopProgram("NOTEPAD.EXE", [this, starts](const std::string& tail, int) {
            tails_.push_back(tail);
            return starts;
        });
    }
    bool Visible(win::HWND w) { return win::IsWindowVisible(w); }
    // One pump may leave follow-up messages waiting. Three rounds let a launch or a transfer run
    // to its end when Notepad is there.
    void Settle() {
        for (int i = 0; i < 3; ++i) {
            Pump();
        }
    }
    // One entry for each attempt to start Notepad, refused attempts included.
    std::vector<std::string> tails_;
};

TEST_F(NotepadCommands, ViewFileRunsNotepadOnTheCurrentFile) {
    RecordNotepad(true);
    // No file has been chosen yet, so Notepad is given *.* as its command tail.
    Click(kViewFileButtonId);
    std::string page = Write("my page.htm", "<p>x</p>");
    State().File.SetFromPath(page);
    Click(kViewFileButtonId);
    EXPECT_EQ(tails_, (std::vector<std::string>{"*.*", page}));  // blanks and all
    EXPECT_EQ(TakeBoxes(), Boxes{});

    // The same command now fails to start. The box quotes the whole command line, with the blank
    // in the path left unquoted.
    RecordNotepad(false);
    Click(kViewFileButtonId);
    EXPECT_EQ(TakeBoxes(),
              (Boxes{{"Could not execute command", "NOTEPAD.EXE " + page, kStop, true}}));
}

TEST_F(NotepadCommands, ViewFileOpensItInTheRealNotepad) {
    std::string page = Write("page.htm", "<p>x</p>\r\n");
    State().File.SetFromPath(page);
    Click(kViewFileButtonId);
    std::vector<win::HWND> notepads = WindowsOf(win::kNotepadClass);
    ASSERT_EQ(notepads.size(), 1u);
    EXPECT_EQ(win::GetWindowText(notepads[0]), "Notepad - page.htm");
    EXPECT_EQ(EditText(notepads[0]), "<p>x</p>\r\n");
}

TEST_F(NotepadCommands, TheAnchorListGoesToNotepadAndComesBackEdited) {
    AddAnchors({{"a.htm#1", "one"}, {"a.htm#2", "two"}});
    Click(kViewAnchorsButtonId);
    std::vector<win::HWND> notepads = WindowsOf(win::kNotepadClass);
    ASSERT_EQ(notepads.size(), 1u);
    win::HWND notepad = notepads[0];
    Settle();
    EXPECT_EQ(State().NotepadWindow, notepad);
    // The wait has ended because Notepad's window was found, and the text could then be pasted
    // into it.
    EXPECT_EQ(State().Wait.State, WaitState::WaitNone);
    EXPECT_EQ(EditText(notepad), "\"a.htm#1\",\"one\"\r\n\"a.htm#2\",\"two\"\r\n");
    EXPECT_TRUE(Visible(State().TransferWindow));
    EXPECT_EQ(win::GetTopWindow(0), State().TransferWindow);  // on top of Notepad too

    // The person edits the list in Notepad and presses the transfer button.
    std::string edited = "\"b.htm#9\",\"nine\"\r\n\"b.htm#8\",\"eight\"\r\n\"c#7\",\"seven\"\r\n";
    win::SetWindowText(win::GetWindow(notepad, win::GW_CHILD), edited);
    std::vector<int> commands;
    // Setting an empty procedure is a way to get the present one back. The wrapper below notes the
    // commands and passes every message on, so the program still acts on them.
    win::WNDPROC main = win::SetWindowProc(Main(), nullptr);
    win::SetWindowProc(Main(), [&](win::HWND h, win::UINT m, win::WPARAM w, win::LPARAM l) {
        if (m == win::WM_COMMAND) {
            commands.push_back(win::LOWORD(w));
        }
        return main(h, m, w, l);
    });
    win::SendMessage(win::GetDlgItem(State().TransferWindow, kTransferButtonId), win::BM_CLICK, 0,
                     0);
    Settle();
    // The wrapper refers to commands and main, which are locals of this test, so the old procedure
    // must be back before they go out of scope.
    win::SetWindowProc(Main(), main);
    // The order matters: pasting adds to the list, so without the delete first the two old anchors
    // would stand before the three edited ones.
    EXPECT_EQ(commands, (std::vector<int>{kDeleteButtonId, kPasteButtonId}));
    EXPECT_EQ(ClipboardText(), edited);
    EXPECT_EQ(EditText(notepad), edited);  // Notepad keeps its text
    EXPECT_FALSE(Visible(State().TransferWindow));
    EXPECT_EQ(win::GetActiveWindow(), Main());
    EXPECT_EQ(AnchorPairs(), (Pairs{{"b.htm#9", "nine"}, {"b.htm#8", "eight"}, {"c#7", "seven"}}));
    EXPECT_EQ(TakeBoxes(), Boxes{});
}

TEST_F(NotepadCommands, ASecondViewReusesNotepadAndAnEmptyListStillShowsTheTransfer) {
    AddAnchors({{"a#1", "one"}});
    Click(kViewAnchorsButtonId);
    Settle();
    // Empties the list behind the program's back, so the second view has nothing to send. The old
    // line must still vanish from Notepad, or a transfer would bring it back.
    State().Anchors.Clear();
    Click(kViewAnchorsButtonId);
    Settle();
    std::vector<win::HWND> notepads = WindowsOf(win::kNotepadClass);
    ASSERT_EQ(notepads.size(), 1u);
    EXPECT_EQ(EditText(notepads[0]), "");  // cleared, and the empty list pasted
    EXPECT_TRUE(Visible(State().TransferWindow));
    EXPECT_EQ(TakeBoxes(), Boxes{});
}

TEST_F(NotepadCommands, AListTooLongForTheClipboardIsReportedAndTheTransferStillShown) {
    // Each line has 300 characters of text and 7 of quotes, comma and line end, so 300 entries
    // make 92100 bytes.
    for (int i = 0; i < 300; ++i) {
        State().Anchors.Append({std::string(200, 't'), std::string(100, 'x')});
    }
    // Puts a known text on the clipboard: a list that does not fit must be refused before the old
    // content is thrown away.
    PutClipboard("kept");
    Click(kViewAnchorsButtonId);
    Settle();
    EXPECT_EQ(TakeBoxes(), (Boxes{{"Anchor list too long for clipboard", "", kStop, true}}));
    EXPECT_EQ(ClipboardText(), "kept");
    EXPECT_TRUE(Visible(State().TransferWindow));
}

TEST_F(NotepadCommands, TheTopmostWindowCaptionedNotepadIsTaken) {
    auto make = [](const char* caption) {
        return win::CreateWindowEx(0, win::kDialogClass, caption, win::WS_POPUP | win::WS_VISIBLE,
                                   0, 0, 10, 10, 0, 0, 0);
    };
    // The match respects letter case but not the whole caption: this one is refused, and Notepad2
    // is taken although Other lies above it.
    make("notepad - lower case");
    EXPECT_FALSE(FindNotepad(State()));
    win::HWND two = make("Notepad2");
    make("Other");
    EXPECT_TRUE(FindNotepad(State()));
    EXPECT_EQ(State().NotepadWindow, two);
}

TEST_F(NotepadCommands, ClosingNotepadHidesTheTransferWindow) {
    AddAnchors({{"a#1", "one"}});
    Click(kViewAnchorsButtonId);
    Settle();
    ASSERT_TRUE(Visible(State().TransferWindow));
    // Must be queued before the close is sent, since SendMessage returns only after Notepad has
    // asked its question.
    User().AnswerQuestion(win::IDNO);  // Notepad asks about the pasted text
    win::SendMessage(State().NotepadWindow, win::WM_CLOSE, 0, 0);
    EXPECT_FALSE(win::IsWindow(State().NotepadWindow));
    // Gives the program a turn to notice that Notepad's window is gone.
    Pump();
    EXPECT_FALSE(Visible(State().TransferWindow));
    ASSERT_EQ(User().Boxes().size(), 1u);
    EXPECT_EQ(User().Boxes()[0].Caption, "Notepad");
    User().ClearBoxes();
    // A transfer pressed after Notepad went loses nothing.
    win::ShowWindow(State().TransferWindow, win::SW_SHOW);
    // With no Notepad to copy from, the list must not be deleted first; the window is hidden all
    // the same.
    TransferBack(State());
    EXPECT_EQ(AnchorPairs(), (Pairs{{"a#1", "one"}}));
    EXPECT_FALSE(Visible(State().TransferWindow));
}

TEST_F(NotepadCommands, NotepadThatCannotStartOrNeverShows) {
    RecordNotepad(false);
    Click(kViewAnchorsButtonId);
    EXPECT_EQ(TakeBoxes(), (Boxes{{"***Could not launch application***", "NOTEPAD.EXE", kStop}}));
    EXPECT_EQ(State().Wait.State, WaitState::WaitNone);

    RecordNotepad(true);  // starts, but no window comes
    Click(kViewAnchorsButtonId);
    // Both attempts, the refused one and this one, pass an empty tail: for the list Notepad is
    // started without a file.
    EXPECT_EQ(tails_, (std::vector<std::string>{"", ""}));
    EXPECT_EQ(State().Wait.State, WaitState::WaitNotepad);
    // The wait ends at exactly 5000 milliseconds by the test's clock: nothing is reported at 4999,
    // and one more brings the box. Each step needs a pump for the program to look at the time.
    Clock().Advance(4999);
    Pump();
    EXPECT_EQ(TakeBoxes(), Boxes{});
    Clock().Advance(1);
    Pump();
    EXPECT_EQ(
        TakeBoxes(),
        (Boxes{{"***Timed out waiting for window for application***", "NOTEPAD.EXE", kStop}}));
    EXPECT_EQ(State().Wait.State, WaitState::WaitNone);
    EXPECT_FALSE(Visible(State().TransferWindow));
}

TEST_F(NotepadCommands, HelpStartsWriteOnTheDocumentBesideTheProgramOnce) {
    Click(kHelpButtonId);
    std::vector<win::HWND> writes = WindowsOf(win::kWriteClass);
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(win::GetWindowText(writes[0]), "Write - TAGLOOMW.WRI");
    EXPECT_EQ(EditText(writes[0]), Read(std::string(TAGLOOM_BINARY_DIR) + "/app/TAGLOOMW.WRI"));
    // Takes the activation away from Write, so that the check below proves the second click gave
    // it back.
    win::SetFocus(Main());
    Click(kHelpButtonId);  // activates that Write
    EXPECT_EQ(WindowsOf(win::kWriteClass).size(), 1u);
    EXPECT_EQ(win::GetActiveWindow(), writes[0]);

    // Any window with that caption, letter case aside, counts as Write showing it.
    win::DestroyWindow(writes[0]);
    win::HWND other = OtherProgramWindow();
    win::SetWindowText(other, "WRITE - tagloomw.wri");
    win::SetFocus(Main());
    Click(kHelpButtonId);
    EXPECT_TRUE(WindowsOf(win::kWriteClass).empty());
    EXPECT_EQ(win::GetActiveWindow(), other);
    EXPECT_EQ(TakeBoxes(), Boxes{});
}

TEST(HelpDocument, LiesBesideTheProgram) {
    std::string exe = TAGLOOMW_EXE;
    // Keeps the slash, so /bin/x becomes /bin/ and the name follows. A path with no slash also
    // works: npos + 1 is 0, which leaves the bare file name.
    std::string beside = exe.substr(0, exe.rfind('/') + 1) + "TAGLOOMW.WRI";
    EXPECT_TRUE(std::filesystem::exists(beside));
    // Compares sizes, not contents, with the document in the build directory.
    EXPECT_EQ(std::filesystem::file_size(beside),
              std::filesystem::file_size(std::string(TAGLOOM_BINARY_DIR) + "/app/TAGLOOMW.WRI"));
}

}  // namespace
}  // namespace tagloom::test
