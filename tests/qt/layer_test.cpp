// The platform layer's calls on the Qt front end: the message loop and its idle hook,
// message boxes, template dialogs and their keyboard, the input dialog, the clipboard.
#include <fcntl.h>
#include <unistd.h>

#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>
#include <filesystem>

#include "tests/qt/fixture.h"
#include "win/accessories.h"
#include "win/api.h"
#include "win/clipboard.h"
#include "win/desktop.h"
#include "win/dialog.h"

namespace tagloom::test {
namespace {

// Only a desktop, with no program on it: the tests make their own windows. The desktop goes with
// the fixture object, after the locals of the test body, a Person among them.
class Layer : public ::testing::Test {
  protected:
    void SetUp() override { desk_ = OffscreenDesktop(); }
    win::qt::QtFrontEnd& Front() { return desk_->Front(); }
    std::unique_ptr<win::qt::QtDesktop> desk_;
};

// A visible top-level window with no parent, to own boxes and receive messages.
win::HWND PlainWindow(const char* caption) {
    return win::CreateWindowEx(0, win::kDialogClass, caption,
                               win::WS_POPUP | win::WS_CAPTION | win::WS_VISIBLE, 10, 10, 200, 100,
                               0, 0, 0);
}

// Each run of the hook records how many modal windows are open. A run inside the message box would
// leave a depth other than 0 in the list.
TEST_F(Layer, IdleHookRunsWhilePendingButNeverInsideABox) {
    win::HWND window = PlainWindow("Window");
    std::vector<int> depths;
    bool boxShown = false;
    Person person;
    person.When<QMessageBox>(
        [&](QMessageBox* box) {
            boxShown = true;
            box->button(QMessageBox::Ok)->click();
        },
        "box");
    // The box is opened from the window's procedure, so the outer loop is held in the middle of a
    // dispatch until the person presses OK.
    win::SetWindowProc(window, [&](win::HWND h, win::UINT msg, win::WPARAM w, win::LPARAM l) {
        if (msg == win::WM_USER) {
            win::MessageBox(0, "", "Posted", win::MB_OK);
            return win::LRESULT{0};
        }
        return win::DefWindowProc(h, msg, w, l);
    });
    // A pending wait: the hook asks to run again, twenty times, with no message coming.
    int code = win::RunMessageLoop([&] {
        depths.push_back(win::Desktop::Current().ModalDepth());
        // The third run posts the message and the twentieth ends the loop, which leaves runs on
        // both sides of the box. Posting, unlike sending, has the loop itself deliver it.
        if (depths.size() == 3) {
            win::PostMessage(window, win::WM_USER, 0, 0);
        }
        if (depths.size() == 20) {
            win::PostQuitMessage(7);
        }
        return true;
    });
    EXPECT_EQ(code, 7);
    EXPECT_TRUE(boxShown);
    EXPECT_EQ(depths.size(), 20u);
    // With the size checked above, this says that every recorded depth was 0.
    EXPECT_EQ(std::count(depths.begin(), depths.end(), 0), 20);
}

// One byte travels through a pipe: its arrival wakes the loop once, and the write end, watched
// from then on, wakes it again.
TEST_F(Layer, OutsideProcessesAreHeardFromTheSleepingLoop) {
    int fds[2];
    // Non-blocking, because Pump also reads when the pipe is empty. A blocking read would hang
    // there; this one fails, and the call goes on to the "writable" branch.
    ASSERT_EQ(::pipe2(fds, O_NONBLOCK), 0);
    std::vector<std::string> heard;
    bool wantsToWrite = false;
    win::DescriptorSource source;
    source.Descriptors = [&] {
        // The list is built afresh on each call, so a change of wantsToWrite shows up the next
        // time the loop asks. The flag beside a descriptor is true for watching it for writing.
        std::vector<win::WatchedDescriptor> watched{{fds[0], false}};
        if (wantsToWrite) {
            watched.push_back({fds[1], true});
        }
        return watched;
    };
    source.Pump = [&] {
        char c = 0;
        // First call: "x" is read and the write end joins the list. That end has room at once, so
        // Pump is called again, finds nothing to read, notes "writable" and quits with 3.
        if (::read(fds[0], &c, 1) == 1) {
            heard.push_back(std::string(1, c));
            wantsToWrite = true;  // watched from now on, without another call
        } else if (wantsToWrite) {
            heard.push_back("writable");
            win::PostQuitMessage(3);
            // The write end stays writable, so without this it would go on being watched and could
            // add a second "writable".
            wantsToWrite = false;
        }
    };
    int id = win::Desktop::Current().AddDescriptorSource(source);
    // Written from a timer while the loop runs, after the idle hook has had time to decline
    // another turn.
    QTimer::singleShot(20, [&] { ASSERT_EQ(::write(fds[1], "x", 1), 1); });
    // The idle hook never asks to run again: only the pipe wakes the loop.
    EXPECT_EQ(win::RunMessageLoop([] { return false; }), 3);
    EXPECT_EQ(heard, (std::vector<std::string>{"x", "writable"}));
    // Taken out before the descriptors are closed, so the loop is not left watching closed ones,
    // and before the locals its callbacks refer to go away.
    win::Desktop::Current().RemoveDescriptorSource(id);
    ::close(fds[0]);
    ::close(fds[1]);
}

// The three steps answer the three calls below in order; each call returns only after its box is
// closed.
TEST_F(Layer, MessageBoxesShowCaptionBodyIconButtonsAndOwner) {
    win::HWND owner = PlainWindow("Owner");
    Person person;
    person.When<QMessageBox>([&](QMessageBox* box) {
        EXPECT_EQ(box->windowTitle(), "Could not open file:");
        EXPECT_EQ(box->text(), "/tmp/x.htm");
        EXPECT_EQ(box->icon(), QMessageBox::Critical);
        EXPECT_EQ(box->standardButtons(), QMessageBox::Ok);
        EXPECT_EQ(box->parentWidget(), Front().Form(owner));
        // Answered from the keyboard: Return must press OK, the only button.
        QTest::keyClick(box, Qt::Key_Return);
    });
    person.When<QMessageBox>([&](QMessageBox* box) {
        EXPECT_EQ(box->icon(), QMessageBox::Question);
        EXPECT_EQ(box->standardButtons(), QMessageBox::Yes | QMessageBox::No);
        box->button(QMessageBox::No)->click();
    });
    person.When<QMessageBox>([&](QMessageBox* box) { box->button(QMessageBox::Yes)->click(); });
    EXPECT_EQ(
        win::MessageBox(owner, "/tmp/x.htm", "Could not open file:", win::MB_OK | win::MB_ICONSTOP),
        win::IDOK);
    // This call and the next are the same but for the person's answer, so the differing results
    // can come only from the button pressed.
    EXPECT_EQ(win::MessageBox(0, "", "Replace?", win::MB_YESNO | win::MB_ICONQUESTION), win::IDNO);
    EXPECT_EQ(win::MessageBox(0, "", "Replace?", win::MB_YESNO | win::MB_ICONQUESTION), win::IDYES);
    EXPECT_TRUE(person.Done());
}

// Two dialogs with the same title, one accepted and one cancelled. The second step stays queued
// until the second InputBox call, since the person takes one step at a time.
TEST_F(Layer, InputDialogTakesWhatIsTypedUpToItsLimit) {
    Person person;
    person.WhenTitled("Text for links:", [](QWidget* dialog) {
        auto* edit = dialog->findChild<QLineEdit*>();
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->text(), "*");
        EXPECT_EQ(QApplication::focusWidget(), edit);
        // The proposed "*" is selected first, so typing replaces it.
        TypeAndEnter(edit, "see also");  // Enter presses the default button, OK
    });
    person.WhenTitled("Text for links:", [](QWidget* dialog) {
        QTest::keyClicks(QApplication::focusWidget(), "x");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    });
    // The limit is 5 characters: of "see also" the edit keeps "see a".
    EXPECT_EQ(win::InputBox(0, "Text for links:", "", "*", 5), "see a");
    // Cancelling returns no value at all, neither the typed "x" nor the proposed "*".
    EXPECT_EQ(win::InputBox(0, "Text for links:", "", "*", 5), std::nullopt);
    EXPECT_TRUE(person.Done());
}

TEST_F(Layer, LabelMnemonicMovesTheFocusToTheControlAfterIt) {
    // The order of the items matters: a label's mnemonic goes to the control listed after it, so
    // &First leads to 11 and &Second to 12. The labels share the id -1, as nothing looks them up.
    win::DialogTemplate tmpl{
        "Test",
        "Names",
        win::WS_POPUP | win::WS_CAPTION | win::WS_SYSMENU | win::DS_MODALFRAME,
        10,
        10,
        120,
        60,
        "System",
        10,
        "",
        {
            win::StaticText(-1, "&First:", 4, 4, 40, 8),
            win::EditBox(11, 50, 4, 60, 12),
            win::StaticText(-1, "&Second:", 4, 20, 40, 8),
            win::EditBox(12, 50, 20, 60, 12),
            win::PushButton(win::IDOK, "OK", 40, 40, 40, 14,
                            win::BS_DEFPUSHBUTTON | win::WS_TABSTOP),
        },
    };
    std::string second;
    Person person;
    person.WhenTitled("Names", [&](QWidget* dialog) {
        win::HWND dlg = win::FindWindow(nullptr, "Names");
        // The dialog opens with the focus in its first edit box, not on the default button.
        EXPECT_EQ(QApplication::focusWidget(), Front().Form(win::GetDlgItem(dlg, 11)));
        // In an edit a plain letter is typed; with Alt it is the label's.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::AltModifier);
        EXPECT_EQ(QApplication::focusWidget(), Front().Form(win::GetDlgItem(dlg, 12)));
        // A plain letter that is also the label's mnemonic. It must land in box 12, which is why
        // the result read at the end is "s".
        QTest::keyClicks(QApplication::focusWidget(), "s");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F, Qt::AltModifier);
        // Asked of the platform layer this time, to show that its own notion of the focus follows
        // the widgets.
        EXPECT_EQ(win::GetFocus(), win::GetDlgItem(dlg, 11));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    });
    int result =
        win::DialogBox(0, tmpl, 0, [&](win::HWND dlg, win::UINT msg, win::WPARAM w, win::LPARAM) {
            if (msg == win::WM_COMMAND && win::LOWORD(w) == win::IDOK) {
                // Read before EndDialog, while the dialog and its controls still exist.
                second = win::GetDlgItemText(dlg, 12);
                win::EndDialog(dlg, win::IDOK);
                return true;
            }
            return false;
        });
    EXPECT_EQ(result, win::IDOK);
    EXPECT_EQ(second, "s");
    EXPECT_TRUE(person.Done());
}

TEST_F(Layer, ClipboardTextGoesBothWaysByteForByte) {
    win::HWND window = PlainWindow("Window");
    // Copied here: another program of the desktop reads it from the system clipboard.
    std::string bytes = "Caf\xc3\xa9 \xe2\x80\x94 <a href=\"x.htm\">\r\nline two\r\n";
    ASSERT_EQ(win::PutClipboardText(window, bytes), win::PutResult::Done);
    QByteArray seen = QGuiApplication::clipboard()->text().toUtf8();
    // Compared with CR LF in place: the line ends must not be turned into bare line feeds on the
    // way out.
    EXPECT_EQ(std::string(seen.constData(), seen.size()), bytes);
    // Copied in another program: pasted here unchanged.
    std::string outside = "Na\xc3\xafve\tnames\r\n\"quoted\"";
    QGuiApplication::clipboard()->setText(QString::fromUtf8(outside.data(), outside.size()));
    {
        // The block ends the session before the paste further down needs the clipboard.
        win::ClipboardSession clipboard(window);
        ASSERT_TRUE(clipboard.IsOpen());
        EXPECT_EQ(clipboard.Text(), outside);
    }
    // And what is pasted into an edit control comes from there too.
    win::HWND edit = win::CreateWindowEx(0, "EDIT", "", win::WS_CHILD | win::WS_VISIBLE, 0, 0, 150,
                                         20, window, 5, 0);
    QGuiApplication::clipboard()->setText("pasted");
    win::SendMessage(edit, win::WM_PASTE, 0, 0);
    // The pasted text must be in the window's own text as well as in the widget.
    EXPECT_EQ(win::GetWindowText(edit), "pasted");
    EXPECT_EQ(qobject_cast<QLineEdit*>(Front().Form(edit))->text(), "pasted");
}

// Notepad of the desktop: its multi-line edit shows CR LF as line ends, and what is typed
// there reaches the window's text with CR LF again.
TEST_F(Layer, NotepadEditsLinesAsTheProgramSeesThem) {
    ScratchDir scratch;
    std::string file = WriteFile(scratch.PathOf("notes.txt"), "one\r\ntwo");
    win::HWND notepad = win::StartNotepad(file, win::SW_SHOW);
    ASSERT_NE(notepad, 0u);
    // The edit control is Notepad's first child window.
    win::HWND edit = win::GetWindow(notepad, win::GW_CHILD);
    auto* area = qobject_cast<QPlainTextEdit*>(Front().Form(edit));
    ASSERT_NE(area, nullptr);
    // The widget counts a line end as one character where the window's text has two, so positions
    // after the first line differ between them.
    EXPECT_EQ(area->toPlainText(), "one\ntwo");
    // The new line must follow "two", so the cursor goes to the end first.
    area->moveCursor(QTextCursor::End);
    QTest::keyClick(area, Qt::Key_Return);
    QTest::keyClicks(area, "three");
    EXPECT_EQ(win::GetWindowText(edit), "one\r\ntwo\r\nthree");
    // The selection the program sets shows, and one made by hand reaches the program.
    win::SendMessage(edit, win::EM_SETSEL, 0, win::MAKELPARAM(5, 8));
    // The message counts in the window's text, where "one" and CR LF fill 0 to 4 and "two" is 5 to
    // 8. In the widget the same word is 4 to 7, so the offsets had to be converted.
    EXPECT_EQ(area->textCursor().selectedText(), "two");
    QTextCursor cursor = area->textCursor();
    cursor.setPosition(0);
    // Keeping the anchor at 0 while the position moves to 3 selects "one". No line end comes
    // before it, so both ways of counting give 0 and 3.
    cursor.setPosition(3, QTextCursor::KeepAnchor);
    area->setTextCursor(cursor);
    EXPECT_EQ(win::SendMessage(edit, win::EM_GETSEL, 0, 0), win::MAKELPARAM(0, 3));
    win::DestroyWindow(notepad);
}

}  // namespace
}  // namespace tagloom::test
