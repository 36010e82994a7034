// tagloomw on the real widgets: the main window from its template, a command through the
// real file dialog and message box, the keyboard, the About dialog.
#include <QAbstractProxyModel>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <functional>
#include <filesystem>

#include <sys/wait.h>

#include "app/main_window.h"
#include "app/startup.h"
#include "tests/qt/fixture.h"
#include "tests/support/examples.h"
#include "tests/support/scratch.h"
#include "win/api.h"
#include "win/dialog.h"

namespace tagloom::test {
namespace {

class MainWindow : public QtProgram {};

TEST_F(MainWindow, CaptionFrameAndSizeFromTheTemplate) {
    QWidget* form = MainForm();
    EXPECT_EQ(form->windowTitle(), "TagloomW 1996.6.5");
    Qt::WindowFlags flags = form->windowFlags();
    EXPECT_TRUE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(flags & Qt::WindowSystemMenuHint);
    EXPECT_EQ(form->minimumSize(), form->maximumSize());  // no sizing border
    const win::DialogTemplate& tmpl = MainWindowTemplate();
    win::RECT client = win::DialogUnitsToPixels(tmpl, 0, 0, tmpl.Cx, tmpl.Cy);
    EXPECT_EQ(form->size(), QSize(client.Width(), client.Height()));
    EXPECT_FALSE(form->windowIcon().isNull());  // "ICON_1", the class icon
    // The base units are those of the font the window shows, near 10-point "System".
    win::SIZE base = Front().DialogBaseUnits("System", 10);
    QFontMetrics fm(form->font());
    EXPECT_EQ(base.cy, fm.height());
    EXPECT_GE(base.cy, 14);
    EXPECT_LE(base.cy, 20);
}

TEST_F(MainWindow, EveryControlOfTheTemplateAtItsPlace) {
    const win::DialogTemplate& tmpl = MainWindowTemplate();
    win::HWND child = win::GetWindow(State().MainWindow, win::GW_CHILD);
    for (const win::DialogItem& item : tmpl.Items) {
        SCOPED_TRACE(item.Text);
        ASSERT_NE(child, 0u);
        QWidget* w = Front().Form(child);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->parentWidget(), MainForm());
        EXPECT_TRUE(w->isVisible());
        win::RECT r = win::DialogUnitsToPixels(tmpl, item.X, item.Y, item.Cx, item.Cy);
        EXPECT_EQ(w->pos(), QPoint(r.left, r.top));
        bool icon = (item.Style & win::SS_TYPEMASK) == win::SS_ICON && item.ClassName == "STATIC";
        if (icon) {
            EXPECT_EQ(w->size(), QSize(32, 32));  // an icon control takes its icon's size
        } else {
            EXPECT_EQ(w->size(), QSize(r.Width(), r.Height()));
        }
        QString text = QString::fromStdString(item.Text);
        if (auto* b = qobject_cast<QPushButton*>(w)) {
            EXPECT_EQ(b->text(), text);
            EXPECT_EQ(b->focusPolicy(), Qt::StrongFocus);
        } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
            EXPECT_EQ(g->title(), text);
        } else if (auto* l = qobject_cast<QLabel*>(w)) {
            EXPECT_EQ(l->text(), text);
        } else {
            EXPECT_TRUE(icon || item.Id == kViewerIconFrameId);
        }
        child = win::GetWindow(child, win::GW_HWNDNEXT);
    }
    // Then the window that shows the viewer's icon, over the viewer frame.
    EXPECT_EQ(child, State().ViewerIconWindow);
}

TEST_F(MainWindow, AnchorsThroughTheRealFileDialog) {
    std::string page = WriteFile(Path("index.htm"), Example("anchors.htm"));
    Person person;
    person.When<QFileDialog>(
        [&](QFileDialog* dialog) {
            EXPECT_EQ(dialog->windowTitle(), "File Open");
            auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
            ASSERT_NE(name, nullptr);
            EXPECT_EQ(name->text(), "*.HTM");  // the mask as the proposed name
            TypeAndEnter(name, QString::fromStdString(page));
        },
        "File Open");
    person.When<QMessageBox>(
        [&](QMessageBox* box) {
            EXPECT_EQ(box->windowTitle(), "Anchors extracted");
            EXPECT_EQ(box->text(), "    1");
            EXPECT_EQ(box->icon(), QMessageBox::Information);
            EXPECT_EQ(box->standardButtons(), QMessageBox::Ok);
            EXPECT_EQ(box->parentWidget(), nullptr);  // no owner
            QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
        },
        "Anchors extracted");
    Click(kAnchorsButtonId);
    EXPECT_TRUE(person.Done());
    EXPECT_EQ(AnchorPairs(State()), (Pairs{{"index.htm#Intro", "The start"}}));
    EXPECT_EQ(qobject_cast<QLabel*>(Control(kCountLabelId))->text(), "1");
    // The path in full as the status line's tooltip; on the line, shortened if need be.
    auto* status = qobject_cast<QLabel*>(Control(kStatusLabelId));
    EXPECT_EQ(status->toolTip(), QString::fromStdString(page));
    EXPECT_TRUE(status->text().endsWith("/index.htm"));
}

TEST_F(MainWindow, FileDialogBrowsesDirectoriesAndFiltersByTheMask) {
    std::filesystem::create_directory(Path("site"));
    WriteFile(Path("site/index.html"), "<A NAME=\"a\">A</A>");
    WriteFile(Path("site/INDEX.HTM"), "");
    WriteFile(Path("site/notes.txt"), "");
    WriteFile(Path("site/page.htm"), "<A NAME=\"p\">P</A>");
    Person person;
    person.When<QFileDialog>([&](QFileDialog* dialog) {
        auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
        TypeAndEnter(name, QString::fromStdString(Path("site")));
        // A directory browses there and leaves the dialog open, the mask offered again.
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(dialog->directory().absolutePath(), QString::fromStdString(Path("site")));
        EXPECT_EQ(name->text(), "*.HTM");
        auto* files = static_cast<QFileSystemModel*>(dialog->proxyModel()->sourceModel());
        auto listed = [&] {
            QModelIndex dir = dialog->proxyModel()->mapFromSource(
                files->index(dialog->directory().absolutePath()));
            QStringList names;
            for (int row = 0; row < dialog->proxyModel()->rowCount(dir); ++row) {
                names << dialog->proxyModel()->index(row, 0, dir).data().toString();
            }
            names.sort();
            return names;
        };
        EXPECT_TRUE(WaitFor([&] { return listed().size() >= 3; }));
        EXPECT_EQ(listed(), (QStringList{"INDEX.HTM", "index.html", "page.htm"}));
        // A mask typed there lists by it, and the dialog stays open.
        TypeAndEnter(name, "*.txt");
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_TRUE(WaitFor([&] { return listed() == QStringList{"notes.txt"}; }));
        TypeAndEnter(name, "*.HTM");
        EXPECT_TRUE(WaitFor([&] { return listed().size() == 3; }));
        // A name without an extension gets the mask's, in lower case.
        TypeAndEnter(name, "page");
    });
    person.When<QMessageBox>([](QMessageBox* box) { box->button(QMessageBox::Ok)->click(); },
                             "count");
    Click(kAnchorsButtonId);
    EXPECT_TRUE(person.Done());
    EXPECT_EQ(State().File.Path, Path("site/page.htm"));
    EXPECT_EQ(AnchorPairs(State()), (Pairs{{"page.htm#p", "P"}}));
}

// Runs `act` and answers, with `button`, the question box that opens while it runs (from
// inside the file dialog, whose step is still running); returns the box's title and text.
QString AnswerQuestionDuring(QMessageBox::StandardButton button, const std::function<void()>& act) {
    QString seen;
    QTimer timer;
    timer.setInterval(5);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (seen.isEmpty() && box != nullptr && box->isVisible()) {
            seen = box->windowTitle() + "|" + box->text();
            EXPECT_EQ(box->icon(), QMessageBox::Question);
            box->button(button)->click();
        }
    });
    timer.start();
    act();
    return seen;
}

// The save dialog shows the name it proposes as the file there is spelled, and asks
// before it replaces that file: No leaves the dialog open, Yes replaces.
TEST_F(MainWindow, SaveDialogShowsTheRealSpellingAndAsksBeforeReplacing) {
    std::string list = WriteFile(Path("list.anc"), "old");
    State().Anchors.Append({"t#1", "One"});
    State().File.SetFromPath(Path("list.txt"));
    Person person;
    person.When<QFileDialog>(
        [&](QFileDialog* dialog) {
            auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
            ASSERT_NE(name, nullptr);
            EXPECT_EQ(name->text(), "list.anc");  // the program proposes list.ANC
            QString question = AnswerQuestionDuring(
                QMessageBox::No, [&] { QTest::keyClick(name, Qt::Key_Return); });
            EXPECT_EQ(question, QString::fromStdString("Replace existing file?|" + list));
            EXPECT_TRUE(dialog->isVisible());
            EXPECT_EQ(ReadFile(list), "old");
            question = AnswerQuestionDuring(QMessageBox::Yes,
                                            [&] { QTest::keyClick(name, Qt::Key_Return); });
            EXPECT_FALSE(question.isEmpty());
        },
        "File Save As");
    person.When<QMessageBox>([](QMessageBox* box) { box->button(QMessageBox::Ok)->click(); },
                             "Anchors saved in file:");
    Click(kSaveButtonId);
    EXPECT_TRUE(person.Done());
    EXPECT_EQ(ReadFile(list), "\"t#1\",\"One\"\r\n");
}

TEST_F(MainWindow, TabMovesThroughTheButtonsInTemplateOrder) {
    std::vector<QWidget*> order;
    for (const win::DialogItem& item : MainWindowTemplate().Items) {
        if (item.ClassName == "BUTTON" && (item.Style & win::BS_TYPEMASK) != win::BS_GROUPBOX) {
            order.push_back(Control(item.Id));
        }
    }
    ASSERT_EQ(order.size(), 23u);
    EXPECT_EQ(Focused(), order[0]);  // the first control that takes Tab
    for (std::size_t i = 1; i <= order.size(); ++i) {
        QTest::keyClick(Focused(), Qt::Key_Tab);
        EXPECT_EQ(Focused(), order[i % order.size()]) << i;
    }
    EXPECT_EQ(win::GetFocus(), win::GetDlgItem(State().MainWindow, kLoadButtonId));
}

TEST_F(MainWindow, MnemonicsPressOrMoveTheFocus) {
    State().Anchors.Append({"b#1", "Beta"});
    State().Anchors.Append({"a#1", "Alpha"});
    // "S&ort" is the only "o": the letter presses it.
    Person person;
    person.When<QMessageBox>(
        [](QMessageBox* box) {
            EXPECT_EQ(box->windowTitle(), "Anchor list sorted");
            QTest::keyClick(box, Qt::Key_Return);
        },
        "Anchor list sorted");
    QTest::keyClick(Focused(), Qt::Key_O);
    EXPECT_TRUE(person.Done());
    EXPECT_EQ(AnchorPairs(State()), (Pairs{{"a#1", "Alpha"}, {"b#1", "Beta"}}));
    // "< A&nchors" and "I&ndex >" share "n": it moves the focus between them, pressing
    // neither (a press would open a file dialog, which no step here answers).
    QTest::keyClick(Focused(), Qt::Key_N);
    EXPECT_EQ(Focused(), Button(kAnchorsButtonId));
    QTest::keyClick(Focused(), Qt::Key_N, Qt::AltModifier);
    EXPECT_EQ(Focused(), Button(kIndexButtonId));
    QTest::keyClick(Focused(), Qt::Key_N);
    EXPECT_EQ(Focused(), Button(kAnchorsButtonId));
    EXPECT_EQ(win::GetFocus(), win::GetDlgItem(State().MainWindow, kAnchorsButtonId));
    // "&Delete" with Alt empties the list.
    QTest::keyClick(Focused(), Qt::Key_D, Qt::AltModifier);
    EXPECT_EQ(State().Anchors.Count(), 0u);
    EXPECT_EQ(qobject_cast<QLabel*>(Control(kCountLabelId))->text(), "0");
}

TEST_F(MainWindow, AboutClosesWithEnterEscapeOrItsButton) {
    Person person;
    auto about = [&](std::function<void(QWidget*)> close) {
        person.WhenTitled("About TagloomW", [close](QWidget* dialog) {
            QLabel* year = nullptr;
            for (QLabel* l : dialog->findChildren<QLabel*>()) {
                if (l->text() == "1996") {
                    year = l;
                }
            }
            EXPECT_NE(year, nullptr);
            close(dialog);
        });
    };
    about([](QWidget* d) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); });
    about([](QWidget* d) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); });
    about([](QWidget* d) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_O); });
    about([](QWidget* d) {
        for (QPushButton* b : d->findChildren<QPushButton*>()) {
            if (b->text() == "&OK") {
                QTest::mouseClick(b, Qt::LeftButton);
            }
        }
    });
    for (int i = 0; i < 4; ++i) {
        Click(kAboutButtonId);
    }
    EXPECT_TRUE(person.Done());
    EXPECT_EQ(win::FindWindow(nullptr, "About TagloomW"), 0u);
    EXPECT_EQ(win::GetFocus(), win::GetDlgItem(State().MainWindow, kAboutButtonId));
}

TEST_F(MainWindow, HourglassWhileTheProgramSaysSo) {
    win::HCURSOR arrow = win::SetCursor(win::LoadCursor(0, win::Cursor::Wait));
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    win::SetCursor(arrow);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

// The whole run as main has it: start-up, the message loop, a close from the window
// manager, shutdown.
// The window comes back where the person left it, kept in the settings file.
TEST(TagloomW, RunsUntilItsWindowIsClosed) {
    ScratchDir config;
    ::setenv("XDG_CONFIG_HOME", config.Dir().c_str(), 1);
    auto desk = OffscreenDesktop();
    std::string caption;
    QPoint placed;
    QTimer::singleShot(0, [&] {
        QWidget* main = desk->Front().Form(win::FindWindow("TagloomWindow", nullptr));
        ASSERT_NE(main, nullptr);
        caption = main->windowTitle().toStdString();
        main->move(main->pos() + QPoint(37, 29));  // as the person drags it
        placed = main->pos();
        main->close();
    });
    EXPECT_EQ(RunTagloomW({}, win::SW_SHOWNORMAL), 0);
    EXPECT_EQ(caption, "TagloomW 1996.6.5");
    EXPECT_EQ(win::FindWindow("TagloomWindow", nullptr), 0u);
    std::string settings = ScratchDir::Slurp(config.PathOf("tagloomw/TAGLOOMW.INI"));
    EXPECT_NE(settings.find("[Window]"), std::string::npos) << settings;
    desk.reset();  // the next run on a desktop of its own
    desk = OffscreenDesktop();
    QPoint again;
    QTimer::singleShot(0, [&] {
        QWidget* main = desk->Front().Form(win::FindWindow("TagloomWindow", nullptr));
        ASSERT_NE(main, nullptr);
        again = main->pos();
        main->close();
    });
    EXPECT_EQ(RunTagloomW({}, win::SW_SHOWNORMAL), 0);
    EXPECT_EQ(again, placed);
    ::unsetenv("XDG_CONFIG_HOME");
}

TEST(TagloomW, WithNoDisplaySaysWhatToDo) {
    std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM " +
                          std::string(TAGLOOMW_EXE) + " 2>&1";
    FILE* out = ::popen(command.c_str(), "r");
    ASSERT_NE(out, nullptr);
    std::string said;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, out) != nullptr) {
        said += buffer;
    }
    int status = ::pclose(out);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1);
    EXPECT_NE(said.find("no display"), std::string::npos) << said;
    EXPECT_NE(said.find("localhost:5900"), std::string::npos) << said;
}

}  // namespace
}  // namespace tagloom::test
