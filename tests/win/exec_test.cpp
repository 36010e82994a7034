/*
 * Checks how WinExec finds and starts a program. It tries programs registered by name, then
 * registered families, and last a real process. The handlers record what they receive, so the
 * tests can compare the tail and program word exactly. Success is 33, since WinExec reports errors
 * as values below 32, and a program that cannot be started gives 2.
 */
#include "win/exec.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/scratch.h"
#include "win/headless/headless.h"

namespace win {
namespace {

namespace fs = std::filesystem;

class Exec : public ::testing::Test {
  protected:
    void SetUp() override {
        // Records the tail and the show value joined by a bar, so SW_SHOW with no tail appears as
        // "|5".
        RegisterDesktopProgram("NOTEPAD.EXE", [this](const std::string& tail, int show) {
            starts_.push_back(tail + "|" + std::to_string(show));
            return true;
        });
        RegisterDesktopProgram("broken.exe", [](const std::string&, int) { return false; });
    }
    headless::HeadlessDesktop desk_;
    std::vector<std::string> starts_;
};

TEST_F(Exec, DesktopProgramsTakeTheWholeTail) {
    EXPECT_EQ(WinExec("NOTEPAD.EXE *.*", SW_SHOW), 33u);
    EXPECT_EQ(WinExec("notepad /web/my page.htm", SW_SHOWNORMAL), 33u);
    EXPECT_EQ(WinExec("Notepad.exe", SW_SHOW), 33u);
    EXPECT_EQ(WinExec("  c:\\windows\\NOTEPAD.EXE x", SW_SHOW), 33u);
    EXPECT_EQ(WinExec("/usr/lib/notepad.EXE  two  blanks", SW_SHOW), 33u);
    // Case, directory and a missing .EXE make no difference to the match. Exactly one blank after
    // the program word is dropped: "two" follows two blanks, so its tail keeps one in front, and
    // the inner blanks stay as they are.
    EXPECT_EQ(starts_, (std::vector<std::string>{"*.*|5", "/web/my page.htm|1", "|5", "x|5",
                                                 " two  blanks|5"}));
    EXPECT_EQ(WinExec("broken", SW_SHOW), 2u);
    EXPECT_EQ(WinExec("notepad2 x", SW_SHOW), 2u);  // not a program of the desktop, not found
    EXPECT_EQ(WinExec("", SW_SHOW), 2u);
}

TEST_F(Exec, FamiliesGetTheProgramWordAsGiven) {
    std::vector<std::string> started;
    // Without a star the pattern must be the whole name; a star at the end accepts whatever begins
    // with the text before it, including that text alone.
    for (const char* pattern : {"chromium", "google-chrome*"}) {
        RegisterDesktopProgramFamily(
            pattern, [&started, pattern](const std::string& program, const std::string& tail, int) {
                started.push_back(std::string(pattern) + ":" + program + "|" + tail);
                return program.find("fails") == std::string::npos;
            });
    }
    EXPECT_EQ(WinExec("/usr/bin/chromium /web/a b.htm", SW_SHOW), 33u);
    EXPECT_EQ(WinExec("CHROMIUM.EXE", SW_SHOW), 33u);
    EXPECT_EQ(WinExec("google-chrome-beta", SW_SHOW), 33u);
    EXPECT_EQ(WinExec("/opt/google-chrome", SW_SHOW), 33u);
    EXPECT_EQ(WinExec("/fails/google-chrome-unstable", SW_SHOW), 2u);
    EXPECT_EQ(started,
              (std::vector<std::string>{
                  "chromium:/usr/bin/chromium|/web/a b.htm", "chromium:CHROMIUM.EXE|",
                  "google-chrome*:google-chrome-beta|", "google-chrome*:/opt/google-chrome|",
                  "google-chrome*:/fails/google-chrome-unstable|"}));
    // Only the whole name, or a pattern's beginning, makes a member of the family.
    started.clear();
    // The directories do not exist, so starting these as processes fails too and the result is 2
    // on any machine.
    EXPECT_EQ(WinExec("/no/such/chromium2", SW_SHOW), 2u);
    EXPECT_EQ(WinExec("/no/such/google-chrom", SW_SHOW), 2u);
    EXPECT_TRUE(started.empty());
    // A program registered by its name comes first.
    RegisterDesktopProgram("chromium", [](const std::string&, int) { return false; });
    // The named handler's refusal is final: the family is not tried after it, so started stays
    // empty.
    EXPECT_EQ(WinExec("chromium", SW_SHOW), 2u);
    EXPECT_TRUE(started.empty());
}

TEST_F(Exec, OtherProgramsStartAsProcessesWithTheTailSplitAtBlanks) {
    tagloom::test::ScratchDir scratch;
    std::string dir = scratch.Dir().string();
    // No shell: the ";" and "$HOME" reach touch as plain names.
    std::string command = "touch " + dir + "/a  " + dir + "/b " + dir + "/;$HOME";
    EXPECT_EQ(WinExec(command, SW_SHOW), 33u);
    // WinExec does not wait for the process, so the test polls for up to 500 times 10 ms, or five
    // seconds. touch creates its files in argument order, so once the last exists the others do
    // too.
    for (int i = 0; i < 500 && !fs::exists(dir + "/;$HOME"); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(fs::exists(dir + "/a"));
    EXPECT_TRUE(fs::exists(dir + "/b"));
    EXPECT_TRUE(fs::exists(dir + "/;$HOME"));
    EXPECT_EQ(WinExec("/bin/true", SW_SHOW), 33u);
    // touch made this a plain file without execute permission, so it is found but cannot be
    // started.
    EXPECT_EQ(WinExec(dir + "/a", SW_SHOW), 2u);  // not executable
    EXPECT_EQ(WinExec("no-such-program-of-tagloom x", SW_SHOW), 2u);
    EXPECT_EQ(WinExec("/no/such/netscape.exe", SW_SHOW), 2u);
}

}  // namespace
}  // namespace win
