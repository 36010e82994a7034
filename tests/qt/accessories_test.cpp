// Notepad and Write in real windows: started by their command lines, used with the
// keyboard, the menu and the window manager's close; and the anchor list's trip through
// Notepad and the transfer window.
#include <QClipboard>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <filesystem>

#include "app/idle.h"
#include "app/transfer_window.h"
#include "tests/qt/fixture.h"
#include "win/accessories.h"
#include "win/api.h"
#include "win/dialog.h"
#include "win/exec.h"

namespace tagloom::test {
namespace {

class Accessory : public ::testing::Test {
  protected:
    void SetUp() override {
        desk_ = OffscreenDesktop();
        desk_->Front().SetDialogDirectory(dir_);
    }
    void TearDown() override { desk_.reset(); }
    win::qt::QtFrontEnd& Front() { return desk_->Front(); }
    std::string Path(const std::string& name) const { return dir_ + "/" + name; }

    // Starts the accessory by its command line and waits until its window is up.
    win::HWND Start(const std::string& command, const char* cls) {
        EXPECT_GT(win::WinExec(command, win::SW_SHOWNORMAL), 32u);
        win::HWND hwnd = win::FindWindow(cls, nullptr);
        QWidget* form = Front().Form(hwnd);
        EXPECT_NE(form, nullptr);
        if (form != nullptr) {
            EXPECT_TRUE(QTest::qWaitForWindowActive(form));
        }
        return hwnd;
    }
    QAction* MenuAction(QWidget* form, const QString& text) {
        for (QAction* a : form->findChild<QMenuBar*>()->findChildren<QAction*>()) {
            if (a->text() == text) {
                return a;
            }
        }
        ADD_FAILURE() << "no menu item " << text.toStdString();
        return nullptr;
    }

    std::unique_ptr<win::qt::QtDesktop> desk_;
    ScratchDir scratch_;
    std::string dir_ = scratch_.Dir().string();
};

std::string EditText(win::HWND window) {
    return win::GetWindowText(win::GetWindow(window, win::GW_CHILD));
}

void Key(QWidget* widget, Qt::Key key, Qt::KeyboardModifiers mods = Qt::ControlModifier) {
    QTest::keyClick(widget, key, mods);
}

TEST_F(Accessory, NotepadEditsCutsCopiesPastesAndSavesAsTyped) {
    std::string file = WriteFile(Path("notes.txt"), "one\r\ntwo");
    win::HWND notepad = Start("NOTEPAD.EXE " + file, win::kNotepadClass);
    QWidget* form = Front().Form(notepad);
    EXPECT_EQ(form->windowTitle(), "Notepad - notes.txt");
    QStringList menus;
    for (QAction* a : form->findChild<QMenuBar*>()->actions()) {
        menus << a->text();
    }
    EXPECT_EQ(menus, (QStringList{"&File", "&Edit"}));
    win::HWND edit = win::GetWindow(notepad, win::GW_CHILD);
    EXPECT_EQ(win::GetWindowWord(edit, win::GWW_ID),
              static_cast<std::uint32_t>(win::kDocumentEditId));
    auto* area = qobject_cast<QPlainTextEdit*>(Front().Form(edit));
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->lineWrapMode(), QPlainTextEdit::NoWrap);  // long lines scroll
    // What the program's windows are sent: the keys and the menu reach them as messages.
    std::vector<win::UINT> sent;
    for (win::HWND w : {notepad, edit}) {
        win::WNDPROC proc = win::SetWindowProc(w, nullptr);
        win::SetWindowProc(
            w, [&sent, proc](win::HWND h, win::UINT m, win::WPARAM wp, win::LPARAM lp) {
                if (m == win::WM_COMMAND || (m >= win::WM_CUT && m <= win::WM_CLEAR)) {
                    sent.push_back(m == win::WM_COMMAND ? win::LOWORD(wp) : m);
                }
                return proc(h, m, wp, lp);
            });
    }
    area->setFocus();
    area->moveCursor(QTextCursor::End);
    QTest::keyClick(area, Qt::Key_Return);
    QTest::keyClicks(area, "three");
    const std::string typed = "one\r\ntwo\r\nthree";
    EXPECT_EQ(EditText(notepad), typed);

    // Select all and cut: the text goes to the system clipboard as the edit held it.
    Key(area, Qt::Key_A);
    EXPECT_EQ(area->textCursor().selectedText().size(), area->toPlainText().size());
    EXPECT_EQ(win::SendMessage(edit, win::EM_GETSEL, 0, 0),
              win::MAKELPARAM(0, static_cast<std::uint16_t>(typed.size())));
    Key(area, Qt::Key_X);
    EXPECT_EQ(EditText(notepad), "");
    EXPECT_EQ(area->toPlainText(), "");
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), typed);
    // The widget's own undo brings it back; its own Delete key takes it again.
    Key(area, Qt::Key_Z);
    EXPECT_EQ(EditText(notepad), typed);
    Key(area, Qt::Key_A);
    QTest::keyClick(area, Qt::Key_Delete);
    EXPECT_EQ(EditText(notepad), "");
    // Paste it back, twice, then copy a part through the menu.
    Key(area, Qt::Key_V);
    Key(area, Qt::Key_V);
    EXPECT_EQ(EditText(notepad), typed + typed);
    win::SendMessage(edit, win::EM_SETSEL, 0, win::MAKELPARAM(5, 8));
    MenuAction(form, "&Copy")->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "two");
    // What another program put on the clipboard pastes over the selection.
    QGuiApplication::clipboard()->setText("2");
    Key(area, Qt::Key_V);
    EXPECT_EQ(EditText(notepad), "one\r\n2\r\nthree" + typed);
    MenuAction(form, "Select &All")->trigger();
    MenuAction(form, "De&lete")->trigger();
    QTest::keyClicks(area, "Zeile");
    QTest::keyClick(area, Qt::Key_Return);
    QKeyEvent umlaut(QEvent::KeyPress, Qt::Key_Adiaeresis, Qt::NoModifier, "\u00e4");
    QApplication::sendEvent(area, &umlaut);  // a character of two bytes
    QTest::keyClick(area, Qt::Key_Return);

    Key(area, Qt::Key_S);
    EXPECT_EQ(ReadFile(file), "Zeile\r\n\xc3\xa4\r\n");
    EXPECT_EQ(sent, (std::vector<win::UINT>{
                        win::kNotepadSelectAll, win::WM_CUT, win::WM_COPY, win::WM_CLEAR,
                        win::kNotepadSelectAll, win::WM_PASTE, win::WM_PASTE, win::WM_COPY,
                        win::WM_PASTE, win::kNotepadSelectAll, win::WM_CLEAR, win::kNotepadSave}));
    EXPECT_EQ(form->windowTitle(), "Notepad - notes.txt");
    // Saved: the window manager's close closes it without a question.
    form->close();
    EXPECT_FALSE(win::IsWindow(notepad));
}

// An edit changes only what was edited: line ends of other kinds and bytes that are no
// UTF-8 stay as the file had them.
TEST_F(Accessory, NotepadKeepsTheBytesThatWereNotEdited) {
    const std::string bytes = "caf\xe9\nline\rend\r\n\xf0\x9f\x99\x82 ok";
    std::string file = WriteFile(Path("latin.txt"), bytes);
    win::HWND notepad = Start("NOTEPAD.EXE " + file, win::kNotepadClass);
    win::HWND edit = win::GetWindow(notepad, win::GW_CHILD);
    auto* area = qobject_cast<QPlainTextEdit*>(Front().Form(edit));
    area->setFocus();
    area->moveCursor(QTextCursor::End);
    QTest::keyClicks(area, "!");
    EXPECT_EQ(EditText(notepad), bytes + "!");
    area->moveCursor(QTextCursor::Start);
    QTest::keyClick(area, Qt::Key_Delete);
    QTest::keyClicks(area, "C");
    EXPECT_EQ(EditText(notepad), "C" + bytes.substr(1) + "!");
    // Where the person puts the cursor is where the program's selection is.
    area->moveCursor(QTextCursor::End);
    EXPECT_EQ(win::SendMessage(edit, win::EM_GETSEL, 0, 0),
              win::MAKELPARAM(static_cast<std::uint16_t>(bytes.size() + 1),
                              static_cast<std::uint16_t>(bytes.size() + 1)));
    // A new line typed in the middle of one is CR LF.
    QTextCursor cursor = area->textCursor();
    cursor.setPosition(4);
    area->setTextCursor(cursor);
    QTest::keyClick(area, Qt::Key_Return);
    EXPECT_EQ(EditText(notepad), "Caf\xe9\r\n" + bytes.substr(4) + "!");
    Key(area, Qt::Key_S);
    EXPECT_EQ(ReadFile(file), "Caf\xe9\r\n" + bytes.substr(4) + "!");
}

TEST_F(Accessory, ClosingNotepadWithChangesAsksFirst) {
    std::string file = WriteFile(Path("list.txt"), "kept");
    win::HWND notepad = Start("notepad " + file, win::kNotepadClass);
    QWidget* form = Front().Form(notepad);
    auto* area =
        qobject_cast<QPlainTextEdit*>(Front().Form(win::GetWindow(notepad, win::GW_CHILD)));
    area->setFocus();
    area->moveCursor(QTextCursor::End);
    QTest::keyClicks(area, " more");
    Person person;
    auto answer = [&](QMessageBox::StandardButton button) {
        person.When<QMessageBox>([button](QMessageBox* box) {
            EXPECT_EQ(box->windowTitle(), "Notepad");
            EXPECT_EQ(box->text(),
                      "The text in the list.txt file has changed.\n\nDo you want to save the "
                      "changes?");
            EXPECT_EQ(box->icon(), QMessageBox::Question);
            box->button(button)->click();
        });
    };
    answer(QMessageBox::Cancel);
    form->close();
    EXPECT_TRUE(win::IsWindow(notepad));  // Cancel: it stays, text and all
    EXPECT_EQ(EditText(notepad), "kept more");
    answer(QMessageBox::No);
    MenuAction(form, "E&xit")->trigger();
    EXPECT_TRUE(person.Done());
    EXPECT_FALSE(win::IsWindow(notepad));
    EXPECT_EQ(ReadFile(file), "kept");  // No: nothing written

    notepad = Start("NOTEPAD.EXE " + file, win::kNotepadClass);
    form = Front().Form(notepad);
    win::SetWindowText(win::GetWindow(notepad, win::GW_CHILD), "changed");
    answer(QMessageBox::Yes);
    form->close();
    EXPECT_TRUE(person.Done());
    EXPECT_FALSE(win::IsWindow(notepad));
    EXPECT_EQ(ReadFile(file), "changed");
}

// New, Open and Save As through the menu and the real file dialogs.
TEST_F(Accessory, NotepadsFileMenu) {
    win::HWND notepad = Start("NOTEPAD.EXE", win::kNotepadClass);
    QWidget* form = Front().Form(notepad);
    win::HWND edit = win::GetWindow(notepad, win::GW_CHILD);
    auto* area = qobject_cast<QPlainTextEdit*>(Front().Form(edit));
    area->setFocus();
    QTest::keyClicks(area, "first");
    Person person;
    auto choose = [&](const char* title, const char* offered, const std::string& path) {
        person.When<QFileDialog>(
            [=](QFileDialog* dialog) {
                EXPECT_EQ(dialog->windowTitle(), title);
                auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
                EXPECT_EQ(name->text(), offered);
                TypeAndEnter(name, QString::fromStdString(path));
            },
            title);
    };
    choose("File Save As", "*.TXT", Path("first.txt"));
    Key(area, Qt::Key_S);  // untitled: Save asks for a name
    EXPECT_EQ(ReadFile(Path("first.txt")), "first");
    EXPECT_EQ(form->windowTitle(), "Notepad - first.txt");
    EXPECT_TRUE(QTest::qWaitForWindowActive(form));  // back in front after the dialog
    choose("File Save As", "first.txt", Path("second.txt"));
    MenuAction(form, "Save &As...")->trigger();
    EXPECT_EQ(form->windowTitle(), "Notepad - second.txt");
    EXPECT_EQ(ReadFile(Path("second.txt")), "first");
    EXPECT_TRUE(QTest::qWaitForWindowActive(form));
    MenuAction(form, "&New")->trigger();
    EXPECT_EQ(form->windowTitle(), "Notepad - (Untitled)");
    EXPECT_EQ(area->toPlainText(), "");
    WriteFile(Path("other.txt"), "other\r\ntext");
    choose("File Open", "*.TXT", Path("other.txt"));
    Key(area, Qt::Key_O);
    EXPECT_TRUE(person.Done());
    EXPECT_EQ(form->windowTitle(), "Notepad - other.txt");
    EXPECT_EQ(area->toPlainText(), "other\ntext");
    EXPECT_EQ(EditText(notepad), "other\r\ntext");
    form->close();
    EXPECT_FALSE(win::IsWindow(notepad));
}

TEST_F(Accessory, NotepadsEditFollowsTheWindowsSize) {
    win::HWND notepad = Start("NOTEPAD.EXE", win::kNotepadClass);
    QWidget* form = Front().Form(notepad);
    EXPECT_EQ(form->windowTitle(), "Notepad - (Untitled)");
    win::HWND edit = win::GetWindow(notepad, win::GW_CHILD);
    QWidget* area = Front().Form(edit);
    for (QSize size : {QSize(640, 420), QSize(300, 200)}) {
        form->resize(size);
        QApplication::processEvents();
        QWidget* client = Front().ClientArea(notepad);
        EXPECT_EQ(area->geometry(), client->rect());
        EXPECT_EQ(client->width(), size.width());
        win::RECT inside, r;
        win::GetClientRect(notepad, &inside);
        win::GetWindowRect(edit, &r);
        EXPECT_EQ(QSize(inside.Width(), inside.Height()), client->size());
        EXPECT_EQ(QSize(r.Width(), r.Height()), client->size());
    }
    // And a program's MoveWindow moves the form and the edit alike.
    win::RECT r;
    win::GetWindowRect(notepad, &r);
    win::MoveWindow(notepad, r.left, r.top, 500, 360, true);
    QWidget* client = Front().ClientArea(notepad);
    win::RECT inside;
    win::GetClientRect(notepad, &inside);
    EXPECT_EQ(client->size(), QSize(inside.Width(), inside.Height()));
    EXPECT_EQ(area->geometry(), client->rect());
}

TEST_F(Accessory, WriteShowsTheHelpDocumentFormattedAndReadOnly) {
    std::string help = std::string(TAGLOOM_BINARY_DIR) + "/app/TAGLOOMW.WRI";
    ASSERT_TRUE(std::filesystem::exists(help));
    win::HWND write = Start("WRITE.EXE " + help, win::kWriteClass);
    QWidget* form = Front().Form(write);
    EXPECT_EQ(form->windowTitle(), "Write - TAGLOOMW.WRI");
    win::HWND edit = win::GetWindow(write, win::GW_CHILD);
    // The window keeps the document's text; the widget shows it as a formatted page.
    EXPECT_EQ(EditText(write), ReadFile(help));
    EXPECT_TRUE(EditText(write).starts_with("# TagloomW\n") ||
                EditText(write).starts_with("# TagloomW\r\n"));
    auto* view = qobject_cast<QTextBrowser*>(Front().Form(edit));
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->isReadOnly());
    QTextBlock first = view->document()->firstBlock();
    EXPECT_EQ(first.text(), "TagloomW");
    EXPECT_EQ(first.blockFormat().headingLevel(), 1);
    int headings = 0, lists = 0;
    for (QTextBlock b = first; b.isValid(); b = b.next()) {
        headings += b.blockFormat().headingLevel() > 0;
        lists += b.textList() != nullptr;
        EXPECT_FALSE(b.text().startsWith("#")) << b.text().toStdString();
    }
    EXPECT_GT(headings, 3);
    EXPECT_GT(lists, 0);
    // Typing changes nothing.
    view->setFocus();
    QTest::keyClicks(view, "typed");
    EXPECT_EQ(EditText(write), ReadFile(help));
    EXPECT_EQ(view->document()->firstBlock().text(), "TagloomW");
    win::SendMessage(write, win::WM_CLOSE, 0, 0);
    EXPECT_FALSE(win::IsWindow(write));
}

class Transfer : public QtProgram {};

// " &View >", an edit in Notepad, "Transfer to TagloomW": with the message loop and its
// idle hook running as in tagloomw.
TEST_F(Transfer, AnEditedListComesBackFromNotepad) {
    State().Anchors.Append({"a.htm#1", "one"});
    State().Anchors.Append({"a.htm#2", "two"});
    win::HWND transfer = State().TransferWindow;
    QWidget* transferForm = Front().Form(transfer);
    ASSERT_NE(transferForm, nullptr);
    EXPECT_TRUE(transferForm->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(transferForm->windowFlags() &
                 (Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                  Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    EXPECT_EQ(transferForm->minimumSize(), transferForm->maximumSize());  // no sizing border
    // An empty title bar: not one that Qt fills with the program's name.
    EXPECT_FALSE(transferForm->windowTitle().isEmpty());
    EXPECT_TRUE(transferForm->windowTitle().trimmed().isEmpty());
    // It never takes the focus: the window manager is told so (the offscreen platform
    // focuses every window it shows, so that alone cannot be seen here).
    EXPECT_TRUE(transferForm->windowFlags() & Qt::WindowDoesNotAcceptFocus);
    auto* button =
        qobject_cast<QPushButton*>(Front().Form(win::GetDlgItem(transfer, kTransferButtonId)));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), "Transfer to TagloomW");
    win::SIZE text = Front().TextExtent("Transfer to TagloomW");
    EXPECT_EQ(button->size(), QSize(text.cx + 8, text.cy + 8));
    win::RECT frame;
    win::GetWindowRect(transfer, &frame);
    EXPECT_EQ(frame.Width(), text.cx + 9);
    EXPECT_EQ(transferForm->width() + 2 * win::GetSystemMetrics(win::SM_CXBORDER), text.cx + 9);
    EXPECT_FALSE(transferForm->isVisible());

    const std::string edited = "\"b.htm#9\",\"nine\"\r\n\"c.htm#8\",\"eight\"\r\n";
    QTimer::singleShot(0, [&] {
        Click(kViewAnchorsButtonId);
        QPlainTextEdit* area = nullptr;
        EXPECT_TRUE(WaitFor([&] {
            win::HWND notepad = win::FindWindow(win::kNotepadClass, nullptr);
            area =
                qobject_cast<QPlainTextEdit*>(Front().Form(win::GetWindow(notepad, win::GW_CHILD)));
            return area != nullptr && !area->toPlainText().isEmpty() && transferForm->isVisible();
        }));
        if (area != nullptr) {
            EXPECT_EQ(area->toPlainText(), "\"a.htm#1\",\"one\"\n\"a.htm#2\",\"two\"\n");
            EXPECT_EQ(State().NotepadWindow, win::FindWindow(win::kNotepadClass, nullptr));
            EXPECT_TRUE(QTest::qWaitForWindowActive(area->window()));  // Notepad activated
            EXPECT_EQ(QApplication::focusWidget(), area);
            // The person replaces the list by hand.
            area->setFocus();
            QTest::keyClick(area, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(area, "\"b.htm#9\",\"nine\"");
            QTest::keyClick(area, Qt::Key_Return);
            QTest::keyClicks(area, "\"c.htm#8\",\"eight\"");
            QTest::keyClick(area, Qt::Key_Return);
            QTest::mouseClick(button, Qt::LeftButton);
            EXPECT_EQ(AnchorPairs(State()), (Pairs{{"b.htm#9", "nine"}, {"c.htm#8", "eight"}}));
            EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), edited);
            EXPECT_EQ(EditText(State().NotepadWindow), edited);  // Notepad keeps its text
            EXPECT_FALSE(transferForm->isVisible());
            EXPECT_EQ(win::GetActiveWindow(), State().MainWindow);
            // Closed by the window manager, it only hides.
            win::ShowWindow(transfer, win::SW_SHOWNOACTIVATE);
            transferForm->close();
            EXPECT_TRUE(win::IsWindow(transfer));
            EXPECT_FALSE(transferForm->isVisible());
            EXPECT_TRUE(QTest::qWaitForWindowActive(MainForm()));
        }
        win::PostQuitMessage(0);
    });
    win::RunMessageLoop([&] { return OnIdle(State()); });
}

}  // namespace
}  // namespace tagloom::test
