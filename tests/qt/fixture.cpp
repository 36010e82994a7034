/*
 * Starts and ends the program on an offscreen Qt desktop for each test, and lets tests reach its
 * widgets by control id, click its buttons, and read files and the anchor list as plain values.
 * SetUp makes the desktop before the program that runs on it, and TearDown takes them down in the
 * opposite order. The widget lookups hold only between the two.
 */
#include "tests/qt/fixture.h"

#include <stdlib.h>

#include <QApplication>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/startup.h"
#include "win/api.h"
#include "win/dialog.h"

namespace tagloom::test {

std::unique_ptr<win::qt::QtDesktop> OffscreenDesktop() {
    // Static because Qt requires argc and argv to outlive the application object.
    static int argc = 1;
    static char name[] = "qt_test";
    static char* argv[] = {name, nullptr};
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    return std::make_unique<win::qt::QtDesktop>(argc, argv);
}

std::string WriteFile(const std::string& path, const std::string& bytes) {
    // The stream is a temporary, so the file is flushed and closed before the path is returned.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void QtProgram::SetUp() {
    desk_ = OffscreenDesktop();
    Front().SetDialogDirectory(dir_);
    ASSERT_TRUE(StartProgram(program_, {}, win::SW_SHOWNORMAL));
    ASSERT_NE(MainForm(), nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(MainForm()));
}

void QtProgram::TearDown() {
    ShutdownProgram(program_);
    desk_.reset();
}

QWidget* QtProgram::Control(int id) {
    return Front().Form(win::GetDlgItem(program_.MainWindow, id));
}

QPushButton* QtProgram::Button(int id) {
    return qobject_cast<QPushButton*>(Control(id));
}

void QtProgram::Click(int id) {
    QPushButton* button = Button(id);
    ASSERT_NE(button, nullptr) << "no button " << id;
    QTest::mouseClick(button, Qt::LeftButton);
    QApplication::processEvents();
}

QWidget* QtProgram::Focused() {
    QWidget* f = QApplication::focusWidget();
    // Qt reports no focus widget while no window of the application is active.
    return f != nullptr ? f : MainForm()->focusWidget();
}

Pairs AnchorPairs(const Program& program) {
    Pairs pairs;
    for (std::size_t i = 0; i < program.Anchors.Count(); ++i) {
        pairs.emplace_back(program.Anchors.At(i).Target(), program.Anchors.At(i).Text());
    }
    return pairs;
}

}  // namespace tagloom::test
