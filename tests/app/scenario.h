#pragma once
// Scenario tests: tagloomw started on the headless desktop, driven by a scripted user.
//
//   class MyCommand : public tagloom::test::Scenario {};
//   TEST_F(MyCommand, Works) {
//       std::string page = Write("index.htm", "<a name=\"x\">X</a>");
//       User().ChooseFile(page);
//       Click(kAnchorsButtonId);
//       EXPECT_EQ(TakeBoxes(), (Boxes{{"Anchors extracted", "    1", kNotice}}));
//       EXPECT_EQ(Label(kCountLabelId), "1");
//   }
//
// Every answer queued must be used by the end of the test, and a dialog nobody answered
// fails the test.

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "app/program.h"
#include "tests/support/scratch.h"
#include "win/headless/headless.h"
#include "win/types.h"

namespace tagloom::test {

inline constexpr win::UINT kNotice = win::MB_OK | win::MB_ICONINFORMATION;
inline constexpr win::UINT kStop = win::MB_OK | win::MB_ICONSTOP;
inline constexpr win::UINT kPlain = win::MB_OK;
inline constexpr win::UINT kQuestion = win::MB_YESNO | win::MB_ICONQUESTION;

// A message box as a test expects it.
struct Box {
    std::string Caption;
    std::string Body;
    win::UINT Type = kNotice;
    bool OwnedByMain = false;
    bool operator==(const Box&) const = default;
};
using Boxes = std::vector<Box>;
void PrintTo(const Box& box, std::ostream* os);
// The question a save dialog asks before it replaces the file at `path`.
inline Box ReplaceQuestion(const std::string& path) {
    return {"Replace existing file?", path, kQuestion, true};
}

class Scenario : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;
    // The command-line arguments the program is started with.
    virtual std::vector<std::string> Args() { return {}; }

    Program& State() { return program_; }
    win::headless::ScriptedUser& User() { return desk_.User(); }
    win::headless::TestClock& Clock() { return desk_.Clock(); }
    win::HWND Main() const { return program_.MainWindow; }

    // A click on the main window's button, then what the loop does until it idles.
    void Click(int id);
    // WM_COMMAND with this id and no control handle, sent to the main window.
    void SendCommand(int id);
    // Posted messages and paints, then one idle pass.
    void Pump();
    // The program's message loop with its idle hook, as it runs for people, until the
    // scripted user has done what was queued and closed the windows.
    int RunLoop();
    win::headless::HeadlessDesktop& Desktop() { return desk_; }
    std::string Label(int id) const;
    // The message boxes shown since the last call, in order.
    Boxes TakeBoxes();
    // The anchor list as (Target, Text) pairs.
    std::vector<std::pair<std::string, std::string>> AnchorPairs() const;
    void AddAnchors(const std::vector<std::pair<std::string, std::string>>& anchors);

    // Files in a scratch directory removed after the test. The Windows directory, where
    // the settings file lies, is its "config/tagloomw/".
    std::string Dir() const { return dir_; }
    std::string PathOf(const std::string& name) const { return dir_ + "/" + name; }
    std::string Write(const std::string& name, const std::string& bytes) const;
    static std::string Read(const std::string& path);
    // Text on the clipboard as another program would put it there; nothing to empty it.
    void PutClipboard(const std::optional<std::string>& text);
    std::optional<std::string> ClipboardText();
    // A top-level window of another program, e.g. to hold the clipboard open.
    win::HWND OtherProgramWindow();
    // The largest amount of global memory the desktop grants from now on.
    void LimitGlobalMemory(std::size_t bytes);

  private:
    win::headless::HeadlessDesktop desk_;
    Program program_;
    ScratchDir scratch_;
    std::string dir_ = scratch_.Dir().string();
    std::optional<std::string> oldConfig_;  // XDG_CONFIG_HOME before the test
    win::HWND other_ = 0;
};

}  // namespace tagloom::test
