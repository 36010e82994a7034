// The commands that drive outside programs, in real windows: the Setup dialog from its
// template, " Extract >" with its input dialog and the test browser, "Vie&w >" and
// "&Help" opening Notepad and Write, "< Switch To&/" and "View Source" with the waits of
// the message loop's idle hook.
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTimer>

#include "app/idle.h"
#include "app/viewer_settings.h"
#include "tests/app/test_browser.h"
#include "tests/qt/fixture.h"
#include "win/accessories.h"
#include "win/api.h"
#include "win/dialog.h"

namespace tagloom::test {
namespace {

// Adds a lookup for the edits of an open dialog. It goes by the active window, so it is meant for
// a person's step, while the dialog is in front.
class OutsidePrograms : public QtProgram {
  protected:
    // The line edit that shows a control of the active dialog.
    QLineEdit* DialogEdit(int id) {
        win::HWND dialog = win::GetActiveWindow();
        return qobject_cast<QLineEdit*>(Front().Form(win::GetDlgItem(dialog, id)));
    }
};

TEST_F(OutsidePrograms, SetupShowsItsTemplateAndStoresWhatIsTyped) {
    // Settings are stored in the scratch directory, where the test can read them back.
    State().IniFileName = Path("TAGLOOMW.INI");
    const win::DialogTemplate& tmpl = ViewerDialogTemplate();
    Person person;
    // The step runs while Click is still inside the modal dialog. An ASSERT that fails here leaves
    // only the step; the person later closes the dialog as an unexpected window, which lets Click
    // return.
    person.WhenTitled("Viewer", [&](QWidget* dialog) {
        win::HWND hwnd = Front().HandleOf(dialog);
        EXPECT_EQ(win::GetParent(hwnd), State().MainWindow);
        // The template is measured in dialog units, so its size is converted to pixels before it
        // is compared with the widget.
        win::RECT client = win::DialogUnitsToPixels(tmpl, 0, 0, tmpl.Cx, tmpl.Cy);
        EXPECT_EQ(dialog->height(), client.Height());
        // The Pathname box ends where the template ends; the dialog has room after it.
        QWidget* pathname = Front().Form(win::GetDlgItem(hwnd, kViewerPathnameFieldId));
        ASSERT_NE(pathname, nullptr);
        // A QRect's right() is its last column, left + width - 1, hence the + 1.
        EXPECT_EQ(pathname->geometry().right() + 1, client.Width());
        EXPECT_GT(dialog->width(), client.Width());
        win::RECT told;
        win::GetClientRect(hwnd, &told);
        // The program must be told the widened size, not the one the template gives.
        EXPECT_EQ(told.Width(), dialog->width());
        int controls = 0;
        // Walks the children through their sibling links, and so checks that each control has a
        // visible widget.
        for (win::HWND c = win::GetWindow(hwnd, win::GW_CHILD); c != 0;
             c = win::GetWindow(c, win::GW_HWNDNEXT)) {
            QWidget* w = Front().Form(c);
            ASSERT_NE(w, nullptr);
            EXPECT_TRUE(w->isVisible());
            ++controls;
        }
        EXPECT_EQ(controls, 26);
        EXPECT_EQ(DialogEdit(kViewerPathnameFieldId)->text(),
                  "v:\\winsock\\netscape\\netscape.exe");
        EXPECT_EQ(DialogEdit(kViewerTimeoutFieldId)->text(), "5000");
        // The person retypes the time-out and presses Enter: the default button, OK.
        QLineEdit* timeout = DialogEdit(kViewerTimeoutFieldId);
        timeout->setFocus();
        // The old 5000 is selected and replaced, so the field holds 7000 and not both numbers run
        // together.
        TypeAndEnter(timeout, "7000");
    });
    Click(kSetupButtonId);
    EXPECT_TRUE(person.Done());
    EXPECT_EQ(State().Viewer.ViewerTimeout, 7000);
    std::string ini = ReadFile(Path("TAGLOOMW.INI"));
    EXPECT_NE(ini.find("ViewerTimeout=7000\r\n"), std::string::npos) << ini;
    EXPECT_EQ(ini.find("ViewerPathname"), std::string::npos);  // unchanged: not written
}

// Adds a test browser that already has a window, so commands find a running viewer and need not
// start one.
class WithBrowser : public OutsidePrograms {
  protected:
    void SetUp() override {
        OutsidePrograms::SetUp();
        // Made after the base SetUp, since its window needs the desktop.
        browser_ = std::make_unique<TestBrowser>();
        State().Viewer.ViewerPathname = TestBrowser::kPathname;
        browser_->Address = "http://example.test/page.htm";
        State().ViewerWindow = browser_->MakeWindow();
    }
    void TearDown() override {
        // Goes before the program and the desktop are taken down, while its window can still be
        // destroyed.
        browser_.reset();
        OutsidePrograms::TearDown();
    }
    std::unique_ptr<TestBrowser> browser_;
};

// Two named anchors, which give the count of 2 and the two pairs expected below.
const char* kPage = "<HTML><A NAME=\"one\">One</A> and <A NAME=\"two\">Two</A></HTML>";

TEST_F(WithBrowser, TheInputDialogProposesTheBrowsersAddress) {
    QGuiApplication::clipboard()->setText(kPage);  // copied in another program
    Person person;
    person.WhenTitled("Extract anchors from clipboard", [&](QWidget* dialog) {
        QStringList labels;
        for (QLabel* l : dialog->findChildren<QLabel*>()) {
            labels << l->text();
        }
        EXPECT_TRUE(labels.contains("As from file name or URL")) << labels.join("|").toStdString();
        // The proposed text must be the browser's address, set in SetUp; Return then accepts it
        // unchanged.
        QLineEdit* field = DialogEdit(win::kInputEditId);
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->text(), "http://example.test/page.htm");
        QTest::keyClick(field, Qt::Key_Return);
    });
    person.When<QMessageBox>([](QMessageBox* box) {
        EXPECT_EQ(box->windowTitle(), "Anchors extracted");
        // The count is padded with blanks to five places.
        EXPECT_EQ(box->text(), "    2");
        box->button(QMessageBox::Ok)->click();
    });
    Click(kExtractButtonId);
    EXPECT_TRUE(person.Done());
    // Each target is the accepted address, then # and the anchor's name.
    EXPECT_EQ(AnchorPairs(State()), (Pairs{{"http://example.test/page.htm#one", "One"},
                                           {"http://example.test/page.htm#two", "Two"}}));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), kPage);  // not the address
}

TEST_F(WithBrowser, CancelledThePageTextIsBackOnTheClipboard) {
    QGuiApplication::clipboard()->setText(kPage);
    Person person;
    person.WhenTitled("Extract anchors from clipboard", [&](QWidget*) {
        // Escape goes to the edit, which has to let it through to the dialog.
        QTest::keyClick(DialogEdit(win::kInputEditId), Qt::Key_Escape);
    });
    Click(kExtractButtonId);
    EXPECT_TRUE(person.Done());
    // Cancelling adds nothing to the list, although the clipboard held two anchors.
    EXPECT_EQ(State().Anchors.Count(), 0u);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), kPage);
}

TEST_F(WithBrowser, SwitchToLoadsThenReloadsAndViewSourceFetchesThePage) {
    std::string page = WriteFile(Path("page.htm"), "<P>page</P>\r\n");
    State().File.SetFromPath(page);
    // The steps run from a timer inside the loop below, because the waits that the commands start
    // are carried on by OnIdle, the loop's idle hook. Each WaitFor lets events run until its
    // condition holds, for 2000 tries of 5 ms at most.
    QTimer::singleShot(0, [&] {
        Click(kSwitchToButtonId);
        EXPECT_TRUE(WaitFor([&] { return browser_->Loaded.size() == 1; }));
        EXPECT_EQ(browser_->Loaded, std::vector<std::string>{page});
        // The location window has to be gone before the second press, so that the first command is
        // finished with it.
        EXPECT_TRUE(WaitFor([&] { return win::FindWindow(nullptr, "Open Location") == 0; }));
        Click(kSwitchToButtonId);  // the same path: only Reload
        EXPECT_TRUE(WaitFor([&] { return browser_->Reloads == 1; }));
        Click(kSourceButtonId);
        EXPECT_TRUE(WaitFor([&] { return !browser_->ViewSourceClosedWith.empty(); }));
        EXPECT_EQ(browser_->ViewSourceClosedWith, std::vector<int>{2});
        // The fetched source must have reached the system clipboard, where other programs can read
        // it.
        EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), browser_->Source);
        EXPECT_EQ(win::FindWindow(nullptr, "View Source"), 0u);
        win::PostQuitMessage(0);
    });
    win::RunMessageLoop([&] { return OnIdle(State()); });
    // Still one load after two presses: the second was answered by the reload alone.
    EXPECT_EQ(browser_->Loaded.size(), 1u);
    // The browser's window was known from SetUp, so it was not started.
    EXPECT_EQ(browser_->Starts, 0);
}

TEST_F(OutsidePrograms, ViewOpensTheChosenFileInNotepad) {
    std::string page = WriteFile(Path("page.htm"), "<P>page</P>\r\n");
    State().File.SetFromPath(page);
    Click(kViewFileButtonId);
    // Found by class and caption together; the caption carries the file's name without its
    // directory.
    win::HWND notepad = win::FindWindow(win::kNotepadClass, "Notepad - page.htm");
    ASSERT_NE(notepad, 0u);
    auto* area =
        qobject_cast<QPlainTextEdit*>(Front().Form(win::GetWindow(notepad, win::GW_CHILD)));
    ASSERT_NE(area, nullptr);
    // The file's CR LF appears as a single line feed in the widget.
    EXPECT_EQ(area->toPlainText(), "<P>page</P>\n");
    EXPECT_TRUE(Front().Form(notepad)->isVisible());
    win::DestroyWindow(notepad);
}

TEST_F(OutsidePrograms, HelpStartsWriteOnceAndThenActivatesIt) {
    Click(kHelpButtonId);
    win::HWND write = win::FindWindow(win::kWriteClass, nullptr);
    ASSERT_NE(write, 0u);
    QWidget* form = Front().Form(write);
    EXPECT_EQ(form->windowTitle(), "Write - TAGLOOMW.WRI");
    auto* view = qobject_cast<QTextBrowser*>(Front().Form(win::GetWindow(write, win::GW_CHILD)));
    ASSERT_NE(view, nullptr);
    // A heading in the first block shows that the help text is laid out as a document and not
    // shown as raw text.
    EXPECT_EQ(view->document()->firstBlock().blockFormat().headingLevel(), 1);
    EXPECT_TRUE(QTest::qWaitForWindowActive(form));
    // Back in the main window, a second press finds it again.
    MainForm()->activateWindow();
    // The main window must really be in front first; otherwise the last check would pass even if
    // the second press activated nothing.
    EXPECT_TRUE(QTest::qWaitForWindowActive(MainForm()));
    Click(kHelpButtonId);
    EXPECT_EQ(win::FindWindow(win::kWriteClass, nullptr), write);
    int writes = 0;
    // Goes through all top-level windows, since FindWindow returns one match and could not reveal
    // a second Write. Each comparison adds 1 or 0.
    for (win::HWND w = win::GetTopWindow(0); w != 0; w = win::GetNextWindow(w, win::GW_HWNDNEXT)) {
        writes += win::GetClassName(w) == win::kWriteClass;
    }
    EXPECT_EQ(writes, 1);
    EXPECT_TRUE(QTest::qWaitForWindowActive(form));
}

}  // namespace
}  // namespace tagloom::test
