// tagloom preview as a process with the real browser, headless (through a wrapper that
// adds --headless and tells the browser's process id): it follows a save, ends with the
// browser or on Ctrl+C with status 0, and leaves no profile behind. Waits are bounded.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "tests/cli/run_tagloom.h"
#include "tests/support/real_browser.h"
#include "tests/support/scratch.h"

namespace tagloom::test {
namespace {

namespace fs = std::filesystem;

constexpr int kPatience = 30000;  // ms; a loaded machine may be slow, a hang is not

// Signal 0 only asks whether the process exists. ESRCH is the one error taken as gone; a process
// that ended but hasn't been waited for still counts as present.
bool ProcessGone(pid_t pid) {
    return ::kill(pid, 0) != 0 && errno == ESRCH;
}

// tagloom preview running, its standard error read as it comes.
class Running {
  public:
    // Starts the program in dir with its standard error on a pipe. The argv pointers lead into the
    // strings of all, which must be complete before they are taken, since a growing vector could
    // move them.
    Running(const std::vector<std::string>& args, const std::string& dir) {
        std::vector<std::string> all = {TAGLOOM_PROGRAM};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& arg : all) {
            argv.push_back(arg.data());
        }
        argv.push_back(nullptr);
        int err[2];
        // O_CLOEXEC closes both pipe ends in the new program, but the copy that dup2 puts on
        // descriptor 2 doesn't inherit the flag and stays open.
        EXPECT_EQ(::pipe2(err, O_CLOEXEC), 0);
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(err[1], 2);
            // Profiles go to the scratch folder, so a leftover shows.
            ::setenv("TMPDIR", dir.c_str(), 1);
            // If the folder can't be entered or the program can't be started, the child leaves
            // with 127; it must not run on into the test code.
            if (::chdir(dir.c_str()) == 0) {
                ::execv(argv[0], argv.data());
            }
            ::_exit(127);
        }
        ::close(err[1]);
        err_ = err[0];
        ::fcntl(err_, F_SETFL, O_NONBLOCK);
    }
    // A status below 0 means the child hasn't been waited for, so its id is still its own and can
    // be killed. After that the id may belong to another process.
    ~Running() {
        if (status_ < 0 && pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        ::close(err_);
    }
    pid_t Pid() const { return pid_; }
    const std::string& Err() const { return text_; }

    // Reads standard error until it holds `what` `times` times, or the time is up.
    bool WaitFor(const std::string& what, int times = 1) {
        // Counts in all the text since the start, not just the new part, so an earlier message is
        // found at once and a second reload needs times = 2.
        return Until([&] {
            int found = 0;
            for (std::size_t at = text_.find(what); at != std::string::npos;
                 at = text_.find(what, at + 1)) {
                ++found;
            }
            return found >= times;
        });
    }
    // Waits for the program's end; its exit status, or -1 when it did not exit by itself.
    int Exit() {
        Until([&] { return status_ >= 0; });
        return status_;
    }

  private:
    bool Until(const std::function<bool()>& done) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kPatience);
        // The condition is tested before the clock, so one that already holds succeeds at once. A
        // round waits at most 20 ms for output, empties the pipe, then looks whether the child has
        // ended.
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            pollfd fd{err_, POLLIN, 0};
            ::poll(&fd, 1, 20);
            char chunk[4096];
            ssize_t n;
            // The descriptor doesn't block, so read gives -1 on an empty pipe and the loop ends; a
            // blocking read would defeat the deadline.
            while ((n = ::read(err_, chunk, sizeof chunk)) > 0) {
                text_.append(chunk, static_cast<std::size_t>(n));
            }
            int status = 0;
            // A child can be waited for just once, hence the check of status_. An end by signal
            // becomes 128 plus its number, such as 130 for SIGINT.
            if (status_ < 0 && ::waitpid(pid_, &status, WNOHANG) == pid_) {
                status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
        }
        return true;
    }

    pid_t pid_ = -1;
    int err_ = -1;
    int status_ = -1;
    std::string text_;
};

class PreviewCommand : public ScratchTest {
  protected:
    void SetUp() override {
        std::string pidFile = PathOf("browser.pid");
        // The shell notes its own id and exec then puts the browser in its place under the same
        // id, so the file names the browser itself.
        wrapper = Make("headless-browser", "#!/bin/sh\necho $$ > '" + pidFile + "'\nexec '" +
                                               tagloom::test::RealBrowserProgram() +
                                               "' --headless \"$@\"\n");
        ::chmod(wrapper.c_str(), 0755);
        page = Make("page.htm", "<link rel=stylesheet href=style.css><p>first");
        Make("style.css", "p {}");
    }
    pid_t BrowserPid() { return std::atoi(Slurp(PathOf("browser.pid")).c_str()); }
    // A profile left over would lie in this folder, because TMPDIR points here. rfind from
    // position 0 tests only the start of the name.
    bool ProfileLeft() {
        for (const auto& entry : fs::directory_iterator(Dir())) {
            if (entry.path().filename().string().rfind("tagloom-browser-", 0) == 0) {
                return true;
            }
        }
        return false;
    }

    std::string wrapper;
    std::string page;
};

TEST_F(PreviewCommand, FollowsASaveAndEndsWithTheBrowser) {
    Running preview({"preview", "--verbose", "--browser", wrapper, "page.htm"}, Dir().string());
    ASSERT_TRUE(preview.WaitFor("tagloom: showing " + page + "\n")) << preview.Err();
    // Written beside the page and renamed over it, so the save puts a new file under the old name
    // and the preview must notice that too.
    Make("page.htm.new", "<link rel=stylesheet href=style.css><p>second");
    ASSERT_EQ(::rename(PathOf("page.htm.new").c_str(), page.c_str()), 0);
    EXPECT_TRUE(preview.WaitFor("tagloom: reloaded " + page + " (changed: " + page + ")\n"))
        << preview.Err();
    Make("style.css", "p { color: blue }");
    EXPECT_TRUE(preview.WaitFor("tagloom: reloaded", 2)) << preview.Err();
    EXPECT_NE(preview.Err().find("(changed: " + PathOf("style.css") + ")"), std::string::npos);
    pid_t browser = BrowserPid();
    // A pid file without a number reads as 0, and kill with 0 would signal the test's own process
    // group.
    ASSERT_GT(browser, 0);
    ASSERT_EQ(::kill(browser, SIGTERM), 0);  // as when the person closes it
    EXPECT_EQ(preview.Exit(), 0) << preview.Err();
    EXPECT_TRUE(ProcessGone(browser));
    EXPECT_FALSE(ProfileLeft());
}

TEST_F(PreviewCommand, CtrlCEndsItWithTheBrowserAndItsProfile) {
    Make("second.htm", "<p>second");
    Running preview({"preview", "--verbose", "--browser=" + wrapper, "page.htm", "second.htm"},
                    Dir().string());
    // The two messages may come in either order, since WaitFor also searches what has already been
    // read.
    ASSERT_TRUE(preview.WaitFor("tagloom: showing " + PathOf("second.htm") + "\n"))
        << preview.Err();
    EXPECT_TRUE(preview.WaitFor("tagloom: showing " + page + "\n")) << preview.Err();
    pid_t browser = BrowserPid();
    // The signal goes to the preview process alone, not to its group as from a terminal, so ending
    // the browser is left to the preview.
    ASSERT_EQ(::kill(preview.Pid(), SIGINT), 0);
    EXPECT_EQ(preview.Exit(), 0) << preview.Err();
    EXPECT_TRUE(ProcessGone(browser));
    EXPECT_FALSE(ProfileLeft());
}

TEST_F(PreviewCommand, ErrorsAreToldAndNoBrowserIsLeft) {
    fs::create_directories(Dir() / "empty");
    struct Case {
        std::vector<std::string> Args;
        std::vector<std::pair<std::string, std::string>> Env;
        int Status;
        std::string Message;
    };
    // Status 1 goes with a wrong command line, 2 with a browser or file that can't be used.
    const Case cases[] = {
        {{"preview", "page.htm"},
         {{"PATH", PathOf("empty")}},
         2,
         "tagloom: no browser found on PATH (looked for chromium, chromium-browser, "
         "google-chrome, brave-browser, microsoft-edge, vivaldi): name one with --browser\n"},
        {{"preview", "--browser", PathOf("no-such-browser"), "page.htm"},
         {},
         2,
         "tagloom: browser not found: " + PathOf("no-such-browser") + "\n"},
        {{"preview", "--browser", wrapper, "missing.htm"},
         {},
         2,
         "tagloom: cannot open missing.htm (No such file or directory)\n"},
        {{"preview", "--browser", wrapper, "."}, {}, 2, "tagloom: not a file: .\n"},
        {{"preview", "--browser", "/bin/true", "page.htm"},
         {},
         2,
         "tagloom: /bin/true ended before it showed a page: is it a Chromium-family "
         "browser?\n"},
        {{"preview"}, {}, 1, "tagloom: no input file\n"},
        {{"preview", "-o", "x", "page.htm"}, {}, 1, "tagloom: unknown option '-o'\n"},
    };
    for (const Case& c : cases) {
        Invocation run;
        run.Args = c.Args;
        run.Dir = Dir().string();
        run.Env = c.Env;
        run.Env.emplace_back("TMPDIR", Dir().string());
        Result result = RunTagloom(run);
        EXPECT_EQ(result.Status, c.Status) << c.Args.back();
        // Compares the first line including its line end. Output without a line end is cut to
        // nothing, since npos + 1 is 0, and so fails the comparison.
        EXPECT_EQ(result.Err.substr(0, result.Err.find('\n') + 1), c.Message) << c.Args.back();
    }
    // The runs share one TMPDIR, so a single look at the end covers them all.
    EXPECT_FALSE(ProfileLeft());
}

}  // namespace
}  // namespace tagloom::test
