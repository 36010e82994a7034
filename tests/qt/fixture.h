#pragma once
// tagloomw started on the Qt front end, offscreen, in a scratch directory.

#include <gtest/gtest.h>

#include <QPushButton>
#include <QWidget>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/program.h"
#include "tests/qt/person.h"
#include "tests/support/scratch.h"
#include "win/qt/qt_desktop.h"
#include "win/qt/qt_front_end.h"

namespace tagloom::test {

// A Qt desktop on the offscreen platform, whatever display the machine has, so every run
// draws the same.
std::unique_ptr<win::qt::QtDesktop> OffscreenDesktop();

std::string WriteFile(const std::string& path, const std::string& bytes);
std::string ReadFile(const std::string& path);

class QtProgram : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    win::qt::QtFrontEnd& Front() { return desk_->Front(); }
    Program& State() { return program_; }
    QWidget* MainForm() { return Front().Form(program_.MainWindow); }
    QWidget* Control(int id);
    QPushButton* Button(int id);
    // A click with the mouse on a button of the main window; returns when the command is.
    void Click(int id);
    // The widget with the focus: the application's, or the main window's own.
    QWidget* Focused();
    std::string Path(const std::string& name) const { return dir_ + "/" + name; }
    std::string Dir() const { return dir_; }

  private:
    std::unique_ptr<win::qt::QtDesktop> desk_;
    Program program_;
    ScratchDir scratch_;
    std::string dir_ = scratch_.Dir().string();
};

using Pairs = std::vector<std::pair<std::string, std::string>>;
Pairs AnchorPairs(const Program& program);

}  // namespace tagloom::test
