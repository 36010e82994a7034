// A working session as a person has it: what a screen reader says of the panel, and the
// faults such a session met.
#include <sys/stat.h>

#include <QAbstractFileIconProvider>
#include <QAccessible>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QSettings>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <filesystem>

#include "app/control_ids.h"
#include "app/convert_commands.h"
#include "app/idle.h"
#include "app/panel_texts.h"
#include "tests/qt/fixture.h"
#include "win/accessories.h"
#include "win/api.h"
#include "win/dialog.h"

namespace tagloom::test {
namespace {

class Session : public QtProgram {
  protected:
    QAccessibleInterface* Accessible(QWidget* w) { return QAccessible::queryAccessibleInterface(w); }
    QPushButton* ButtonCaptioned(std::string_view caption) {
        for (win::HWND c = win::GetWindow(State().MainWindow, win::GW_CHILD); c != 0;
             c = win::GetWindow(c, win::GW_HWNDNEXT)) {
            if (win::GetWindowText(c) == caption) {
                return qobject_cast<QPushButton*>(Front().Form(c));
            }
        }
        return nullptr;
    }
};

TEST_F(Session, EveryControlHasANameADescriptionAndATooltip) {
    QAccessibleInterface* main = Accessible(MainForm());
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->role(), QAccessible::Window);  // a frame, with the window's caption
    EXPECT_EQ(main->text(QAccessible::Name), "TagloomW 1996.6.5");
    int buttons = 0;
    QStringList pictures;
    for (std::size_t i = 0; i < kPanelTextCount; ++i) {
        const ControlText& t = kPanelTexts[i];
        if (QPushButton* b = ButtonCaptioned(t.Caption)) {
            SCOPED_TRACE(std::string(t.Caption));
            QAccessibleInterface* a = Accessible(b);
            EXPECT_EQ(a->role(), QAccessible::Button);
            EXPECT_EQ(a->text(QAccessible::Name).toStdString(), t.Name);
            EXPECT_EQ(a->text(QAccessible::Description).toStdString(), t.Description);
            EXPECT_EQ(b->toolTip().toStdString(), t.Description);
            ++buttons;
        }
    }
    EXPECT_EQ(buttons, 23);
    for (int i = 0; i < main->childCount(); ++i) {
        QAccessibleInterface* child = main->child(i);
        if (child->role() == QAccessible::Graphic) {
            pictures << child->text(QAccessible::Name);
            EXPECT_FALSE(child->text(QAccessible::Description).isEmpty());
        }
    }
    pictures.sort();
    EXPECT_EQ(pictures, (QStringList{"Anchor file", "Anchor list", "Clipboard", "HTML file",
                                     "Help document", "Notepad", "Notepad", "Text file",
                                     "Viewer", "Viewer"}));
    // The count is labelled "Count:".
    QWidget* count = Control(kCountLabelId);
    QAccessibleInterface* value = Accessible(count);
    auto labels = value->relations(QAccessible::Label);
    ASSERT_EQ(labels.size(), 1);
    EXPECT_EQ(labels[0].first->text(QAccessible::Name), "Count:");
    // A dialog is a dialog, named by its caption.
    Person person;
    person.WhenTitled("About TagloomW", [&](QWidget* about) {
        EXPECT_EQ(Accessible(about)->role(), QAccessible::Dialog);
        EXPECT_EQ(Accessible(about)->text(QAccessible::Name), "About TagloomW");
        QTest::keyClick(about, Qt::Key_Escape);
    });
    Click(kAboutButtonId);
    EXPECT_TRUE(person.Done());
}

// " &View >" again while Notepad is open: the list is pasted at once, not at some later
// command.
TEST_F(Session, ViewAgainCarriesOnWithoutAnotherEvent) {
    State().Anchors.Append({"a.htm#1", "one"});
    QTimer::singleShot(0, [&] {
        auto notepadText = [&] {
            win::HWND notepad = win::FindWindow(win::kNotepadClass, nullptr);
            auto* area =
                qobject_cast<QPlainTextEdit*>(Front().Form(win::GetWindow(notepad, win::GW_CHILD)));
            return area != nullptr ? area->toPlainText() : QString();
        };
        Click(kViewAnchorsButtonId);
        EXPECT_TRUE(WaitFor([&] {
            return !notepadText().isEmpty() && win::IsWindowVisible(State().TransferWindow);
        }));
        State().Anchors.Append({"a.htm#2", "two"});
        Click(kViewAnchorsButtonId);
        EXPECT_TRUE(WaitFor([&] {
            return notepadText() == "\"a.htm#1\",\"one\"\n\"a.htm#2\",\"two\"\n" &&
                   win::IsWindowVisible(State().TransferWindow);
        })) << notepadText().toStdString();
        win::PostQuitMessage(0);
    });
    win::RunMessageLoop([&] { return OnIdle(State()); });
}

// A message box is in front of every window and has the focus.
TEST_F(Session, MessageBoxesComeToTheFrontWithTheFocus) {
    Person person;
    person.When<QMessageBox>([&](QMessageBox* box) {
        EXPECT_TRUE(box->windowFlags() & Qt::WindowStaysOnTopHint);
        EXPECT_TRUE(QTest::qWaitForWindowActive(box));
        EXPECT_EQ(QApplication::activeWindow(), box);
        box->button(QMessageBox::Ok)->click();
    });
    win::MessageBox(State().MainWindow, "body", "Viewer loaded:", win::MB_OK);
    EXPECT_TRUE(person.Done());
}

// The file dialog names and types files by their names: a file that blocks when read
// (a pipe nobody writes, as /proc/kmsg) is listed without being read.
TEST_F(Session, FileDialogsNeverReadTheFilesTheyList) {
    std::string pipe = Path("kmsg.txt");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    Person person;
    person.When<QFileDialog>([&](QFileDialog* dialog) {
        QAbstractFileIconProvider* icons = dialog->iconProvider();
        ASSERT_NE(icons, nullptr);
        QFileInfo info(QString::fromStdString(pipe));
        EXPECT_FALSE(icons->type(info).isEmpty());  // returns: nothing was read
        icons->icon(info);
        dialog->reject();
    });
    Click(kAnchorsButtonId);
    EXPECT_TRUE(person.Done());
}

// The status line shows a long path shortened in the middle, its file name whole, and
// the whole path as its tooltip.
TEST_F(Session, ALongPathShowsItsFileName) {
    std::string path = "/home/somebody-with-a-long-name/projects/web/site/pages/chapter-one.html";
    win::SetDlgItemText(State().MainWindow, kStatusLabelId, path);
    auto* label = qobject_cast<QLabel*>(Control(kStatusLabelId));
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(label->text().endsWith("/chapter-one.html")) << label->text().toStdString();
    EXPECT_TRUE(label->text().startsWith("/home/")) << label->text().toStdString();
    EXPECT_TRUE(label->text().contains(QChar(0x2026)));
    EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->width());
    EXPECT_EQ(label->toolTip().toStdString(), path);
    win::SetDlgItemText(State().MainWindow, kStatusLabelId, "/a/b.htm");
    EXPECT_EQ(label->text(), "/a/b.htm");
}

// Dialogs show their captions whole and keep their controls off the border; boxes and
// dialogs have no minimize or maximize box; file dialogs show their columns and offer
// every file; the viewer's icon stays in its frame; a caption stays off its button's edges.
TEST_F(Session, WhatTheWindowsLookLike) {
    Person person;
    person.WhenTitled("Convert Index Options", [&](QWidget* dialog) {
        int title = QFontMetrics(QApplication::font()).horizontalAdvance(dialog->windowTitle());
        EXPECT_GT(dialog->width(), title + 60);
        EXPECT_FALSE(dialog->windowFlags() &
                     (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
        QTest::keyClick(dialog, Qt::Key_Escape);
    });
    win::DialogBox(State().Instance, IndexDialogTemplate(), State().MainWindow,
                   [](win::HWND d, win::UINT m, win::WPARAM w, win::LPARAM) {
                       if (m == win::WM_COMMAND) {
                           win::EndDialog(d, win::LOWORD(w));
                           return true;
                       }
                       return false;
                   });
    person.When<QMessageBox>([&](QMessageBox* box) {
        EXPECT_FALSE(box->windowFlags() &
                     (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
        box->button(QMessageBox::Ok)->click();
    });
    win::MessageBox(0, "body", "Caption", win::MB_OK);
    person.When<QFileDialog>([&](QFileDialog* dialog) {
        EXPECT_TRUE(dialog->nameFilters().contains("All files (*)"));
        auto* details = dialog->findChild<QTreeView*>("treeView");
        ASSERT_NE(details, nullptr);
        EXPECT_TRUE(WaitFor([&] { return details->isVisible(); }));
        QHeaderView* header = details->header();
        for (int column = 1; column < 4; ++column) {
            EXPECT_LE(header->sectionViewportPosition(column) + header->sectionSize(column),
                      details->viewport()->width())
                << "column " << column;
        }
        dialog->reject();
    });
    Click(kAnchorsButtonId);
    EXPECT_TRUE(person.Done());
    // The viewer's icon is drawn inside the black frame it sits on: the icon window
    // reaches a pixel past the frame, and the icon stops before that.
    QWidget* icon = Front().Form(State().ViewerIconWindow);
    ASSERT_NE(icon, nullptr);
    State().ViewerIcon.Icon = win::LoadIcon(State().Instance, "ICON_1");
    win::InvalidateRect(State().ViewerIconWindow, nullptr, true);
    QApplication::processEvents();
    QImage drawn = icon->grab().toImage();
    QImage blank = [&] {
        State().ViewerIcon.Icon = 0;
        win::InvalidateRect(State().ViewerIconWindow, nullptr, true);
        QApplication::processEvents();
        return icon->grab().toImage();
    }();
    ASSERT_EQ(drawn.size(), blank.size());
    ASSERT_NE(drawn, blank);  // the icon was drawn
    for (int y = 0; y < drawn.height(); ++y) {
        EXPECT_EQ(drawn.pixel(drawn.width() - 1, y), blank.pixel(blank.width() - 1, y)) << y;
    }
    for (int x = 0; x < drawn.width(); ++x) {
        EXPECT_EQ(drawn.pixel(x, drawn.height() - 1), blank.pixel(x, blank.height() - 1)) << x;
    }
    // " Extract >" keeps a margin to its button's edges.
    auto* extract = qobject_cast<QPushButton*>(Control(kExtractButtonId));
    ASSERT_NE(extract, nullptr);
    EXPECT_LT(extract->fontMetrics().horizontalAdvance(extract->text()), extract->width() - 2);
}

// Qt keeps no settings of its own: the program's settings file is all that is kept.
TEST_F(Session, QtWritesNoSettingsOfItsOwn) {
    Person person;
    person.When<QFileDialog>([&](QFileDialog* dialog) { dialog->reject(); });
    Click(kAnchorsButtonId);
    EXPECT_TRUE(person.Done());
    QSettings qt(QSettings::UserScope, QStringLiteral("QtProject"));
    qt.setValue("probe", 1);
    qt.sync();
    EXPECT_NE(qt.status(), QSettings::NoError);
    EXPECT_FALSE(QFileInfo::exists(qt.fileName()));
}

}  // namespace
}  // namespace tagloom::test
