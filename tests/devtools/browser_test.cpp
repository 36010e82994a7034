// The client against the real browser, headless, on local files only. Every wait is
// bounded; a browser that cannot be started fails these tests with the reason.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "devtools/client.h"
#include "tests/support/real_browser.h"
#include "tests/support/scratch.h"

namespace tagloom::devtools {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

constexpr int kPatience = 30000;  // ms; a loaded machine may be slow, a hang is not

bool Exists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

// Signal 0 delivers nothing and only asks whether the process exists. An ended child that nobody
// has waited for still exists, so true also means it was reaped. A refusal for lack of permission
// counts as still there.
bool ProcessGone(pid_t pid) {
    return ::kill(pid, 0) != 0 && errno == ESRCH;
}

class RealBrowser : public ::testing::Test {
  protected:
    // Ends the browser while the scratch directory still exists, because members are destroyed
    // only after this. GoogleTest runs it after a failed assertion too.
    void TearDown() override { client.reset(); }

    // Replaces a file of the same name, which the reload test relies on. It returns nothing
    // because the ASSERT macros can only be used in a function without a return value.
    void WriteFile(const std::string& path, const std::string& bytes) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << bytes;
        ASSERT_TRUE(out.good()) << path;
    }

    // Starts the headless browser and waits for its page.
    void StartBrowser() {
        BrowserOptions options;
        options.Program = tagloom::test::RealBrowserProgram();
        options.Headless = true;
        // Any value turns the output on, even an empty one or 0, since only the presence of the
        // variable is tested.
        options.ShowOutput = std::getenv("TAGLOOM_BROWSER_OUTPUT") != nullptr;
        std::string error;
        // Success here means only that the program was started. Whether it is a browser that talks
        // over the pipe shows later, when its page attaches.
        client = DevToolsClient::Start(options, error);
        ASSERT_TRUE(client) << "cannot start the browser " << options.Program << ": " << error
                            << " (scripts/deps test installs chromium; TAGLOOM_TEST_BROWSER "
                               "names another)";
        // The wait also stops when the browser ends, so a crash at startup is reported at once and
        // not after the full 30 seconds. PageAttached is then asked again to tell the two ways out
        // apart.
        ASSERT_TRUE(client->PumpUntil([&] { return client->PageAttached() || !client->Running(); },
                                      kPatience) &&
                    client->PageAttached())
            << "the browser " << options.Program << " did not open its page over the pipe"
            << (client->Running() ? " in time" : ": it ended")
            << " (TAGLOOM_BROWSER_OUTPUT=1 shows what it says)";
    }

    // Loads the address and waits until the browser shows `url` and has loaded it.
    void Show(const std::string& address, const std::string& url) {
        std::optional<BrowserResult> result;
        client->Navigate(address, [&](const BrowserResult& r) { result = r; });
        // The reply to a navigation can come before the address changes and before loading ends,
        // so all three are awaited. When no reply came, the assertion leaves the function before
        // the result is read below.
        ASSERT_TRUE(client->PumpUntil(
            [&] { return result && client->CurrentUrl() == url && !client->Loading(); }, kPatience))
            << "showing " << address << ": now at " << client->CurrentUrl()
            << (result ? " " + result->Error : " (no reply)");
        EXPECT_TRUE(result->Ok) << result->Error;
    }

    // Fetches the source of the first tab and pumps until the answer is in. It returns a value, so
    // it cannot use ASSERT and gives a placeholder text instead, which then fails the caller's
    // comparison.
    std::string Source() {
        std::optional<BrowserResult> result;
        client->FetchSource([&](const BrowserResult& r) { result = r; });
        EXPECT_TRUE(client->PumpUntil([&] { return result.has_value(); }, kPatience));
        if (!result) {
            return "(no reply)";
        }
        EXPECT_TRUE(result->Ok) << result->Error;
        return result->Text;
    }

    // The order of these members matters: dir is initialised from scratch, so scratch has to be
    // declared first.
    tagloom::test::ScratchDir scratch;
    std::string dir = scratch.Dir().string();
    std::unique_ptr<DevToolsClient> client;
};

TEST_F(RealBrowser, ShowsALocalFileAndReportsItsAddress) {
    StartBrowser();
    std::string path = dir + "/my page#1.htm";
    WriteFile(path, "<html><body><a name=\"top\">x</a><p id=\"end\">end</body></html>");
    // The blank and the number sign belong to the file name and must be escaped. A bare # would
    // start a fragment and name the file "my page" instead.
    std::string url = "file://" + dir + "/my%20page%231.htm";
    Show(path, url);
    // A fragment moves within the document; the address follows.
    Show(url + "#end", url + "#end");
    std::optional<BrowserResult> raised;
    client->BringToFront([&](const BrowserResult& r) { raised = r; });
    ASSERT_TRUE(client->PumpUntil([&] { return raised.has_value(); }, kPatience));
    EXPECT_TRUE(raised->Ok) << raised->Error;
}

TEST_F(RealBrowser, SourceIsTheBytesTheBrowserReceived) {
    StartBrowser();
    // What a serialised document would change: letter case of tags, blanks and line ends,
    // an unclosed tag, a missing end; and text in UTF-8 or, undeclared, in a one-byte code.
    const std::string pages[] = {
        "<!DOCTYPE HTML>\r\n<HTML><HEAD><META CHARSET=\"UTF-8\"><TITLE>T</TITLE></HEAD>\r\n"
        "<BODY BGCOLOR=white>\n\t<P>caf\xc3\xa9 \xe2\x80\x94  <B>bold\r\r\n"
        "<p>unclosed <a name=x>\n   \n</BODY>\r\n",
        "<html><body>Caf\xe9 na\xefve \x93quoted\x94</body></html>",
        "text without any markup \xc3\xa9\n\n",
        // Declared code pages, which the browser decodes: bytes windows-1252 leaves
        // undefined, and a Shift_JIS page with a backslash.
        "<meta charset=windows-1252><p>Caf\xe9 \x80 \x81\x8d\x8f\x90\x9d \x93q\x94",
        "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=ISO-8859-1\">\xe9",
        "<meta charset=shift_jis><p>\x93\xfa\x96\x7b C:\\web \x83\x65\x83\x58\x83\x67",
    };
    // Each page gets a name of its own. With one shared name, the wait in Show could be met by the
    // address of the page before, and Source might then read the old page.
    for (std::size_t i = 0; i < std::size(pages); ++i) {
        std::string name = "p" + std::to_string(i) + ".htm";
        WriteFile(dir + "/" + name, pages[i]);
        Show(dir + "/" + name, "file://" + dir + "/" + name);
        EXPECT_EQ(Source(), pages[i]) << name;
    }
}

TEST_F(RealBrowser, ReloadReadsThePageAgain) {
    StartBrowser();
    std::string path = dir + "/r.htm";
    WriteFile(path, "<p>first");
    Show(path, "file://" + path);
    EXPECT_EQ(Source(), "<p>first");
    WriteFile(path, "<p>second");
    std::optional<BrowserResult> reloaded;
    client->Reload([&](const BrowserResult& r) { reloaded = r; });
    // The address does not change on a reload, so the reply and the end of loading are the only
    // signs that the new page is in place.
    ASSERT_TRUE(client->PumpUntil([&] { return reloaded && !client->Loading(); }, kPatience));
    EXPECT_TRUE(reloaded->Ok) << reloaded->Error;
    EXPECT_EQ(Source(), "<p>second");
}

TEST_F(RealBrowser, TabsLoadAndReloadKeepingTheirScrollPosition) {
    StartBrowser();
    // Far taller than any window, so that scrolling to 5000 is possible and is not clamped to a
    // smaller offset.
    std::string tall = "<body style=\"height:20000px\"><p>top</p></body>";
    WriteFile(dir + "/a.htm", tall);
    WriteFile(dir + "/b.htm", tall);
    std::vector<TabId> loads;
    client->OnLoaded = [&](TabId tab) { loads.push_back(tab); };
    Show(dir + "/a.htm", "file://" + dir + "/a.htm");
    TabId second = client->OpenTab(dir + "/b.htm");
    // Opening a tab is followed through its own address and loading state. The load event is
    // awaited as well, so that it has been recorded before the list is cleared further down.
    ASSERT_TRUE(client->PumpUntil(
        [&] {
            return client->Url(second) == "file://" + dir + "/b.htm" && !client->Loading(second) &&
                   std::count(loads.begin(), loads.end(), second) >= 1;
        },
        kPatience))
        << client->Url(second);
    // Runs script in the second tab and returns the result as text. The expressions wrap numbers
    // in String() so that the value arrives as a string.
    auto evaluate = [&](const std::string& expression) {
        std::optional<BrowserResult> result;
        client->Evaluate(second, expression, [&](const BrowserResult& r) { result = r; });
        EXPECT_TRUE(client->PumpUntil([&] { return result.has_value(); }, kPatience));
        return result ? result->Text : "(no reply)";
    };
    EXPECT_EQ(evaluate("window.scrollTo(0, 5000); String(window.scrollY)"), "5000");
    // Forgets the loads so far; whatever is recorded next must come from the reload. The
    // comparison after it also proves that the first tab was not loaded again.
    loads.clear();
    client->Reload(second);
    ASSERT_TRUE(client->PumpUntil([&] { return !loads.empty(); }, kPatience));
    EXPECT_EQ(loads, std::vector<TabId>{second});
    // The browser puts the page back where it was once it has laid it out again.
    std::string scrolled;
    // The load event may come before the scroll position is restored, so the position is polled.
    // The condition calls evaluate, which pumps as well, so PumpUntil has to work when called from
    // inside its own condition.
    EXPECT_TRUE(client->PumpUntil(
        [&] { return (scrolled = evaluate("String(window.scrollY)")) == "5000"; }, kPatience))
        << "scrolled to " << scrolled;
}

TEST_F(RealBrowser, CloseEndsTheBrowserAndRemovesItsProfile) {
    StartBrowser();
    // Process id and profile path are noted while the browser runs, to be checked once it has
    // ended.
    pid_t pid = client->Process().Pid();
    std::string profile = client->Process().ProfileDirectory();
    ASSERT_TRUE(Exists(profile));
    int ends = 0;
    client->OnEnded = [&] { ++ends; };
    client->Close();
    ASSERT_TRUE(client->PumpUntil([&] { return !client->Running(); }, kPatience));
    EXPECT_EQ(ends, 1);
    EXPECT_TRUE(ProcessGone(pid));
    EXPECT_FALSE(Exists(profile));
    // With the browser gone there must be nothing left for an event loop to watch.
    EXPECT_TRUE(client->Descriptors().empty());
    std::optional<BrowserResult> late;
    // A call after the end has to answer before it returns: nothing is pumped between this and the
    // check that the reply is there.
    client->Navigate(dir, [&](const BrowserResult& r) { late = r; });
    ASSERT_TRUE(late);
    EXPECT_FALSE(late->Ok);
}

TEST_F(RealBrowser, ABrowserEndedFromOutsideIsNoticed) {
    StartBrowser();
    pid_t pid = client->Process().Pid();
    std::string profile = client->Process().ProfileDirectory();
    std::optional<BrowserResult> pending;
    int ends = 0;
    client->OnEnded = [&] { ++ends; };
    ASSERT_EQ(::kill(pid, SIGKILL), 0);
    // The browser is already killed, but the client has not pumped and so has not noticed. The
    // request must still get an answer, a failed one, once the end is seen.
    client->FetchSource([&](const BrowserResult& r) { pending = r; });
    ASSERT_TRUE(client->PumpUntil([&] { return !client->Running(); }, kPatience));
    EXPECT_EQ(ends, 1);
    ASSERT_TRUE(pending);
    EXPECT_FALSE(pending->Ok);
    EXPECT_FALSE(Exists(profile));
}

TEST_F(RealBrowser, LettingGoOfTheClientEndsTheBrowser) {
    StartBrowser();
    pid_t pid = client->Process().Pid();
    std::string profile = client->Process().ProfileDirectory();
    // No Close and no pumping here. The checks follow directly, so destroying the client has to
    // wait for the process to end and remove the profile before it returns.
    client.reset();
    EXPECT_TRUE(ProcessGone(pid));
    EXPECT_FALSE(Exists(profile));
}

TEST_F(RealBrowser, AProgramThatIsNoBrowserFailsOrEnds) {
    // Profiles go to our own directory here, so a leftover would show.
    ASSERT_EQ(::setenv("TMPDIR", dir.c_str(), 1), 0);
    BrowserOptions missing;
    missing.Program = dir + "/no-such-browser";
    std::string error;
    // A program that does not exist is reported by Start itself, with no client returned. The
    // empty program name below gets a message of its own.
    EXPECT_FALSE(DevToolsClient::Start(missing, error));
    EXPECT_NE(error.find("Could not start " + missing.Program), std::string::npos) << error;
    BrowserOptions none;
    EXPECT_FALSE(DevToolsClient::Start(none, error));
    EXPECT_EQ(error, "No browser program was given.");

    BrowserOptions quits;
    quits.Program = "true";  // found on PATH, ends at once
    // Start succeeds because the program exists. That it is no browser shows only when it ends
    // without a page having attached.
    client = DevToolsClient::Start(quits, error);
    ASSERT_TRUE(client) << error;
    ASSERT_TRUE(client->PumpUntil([&] { return !client->Running(); }, kPatience));
    EXPECT_FALSE(client->PageAttached());
    // Covers all three attempts above: neither a failed start nor an early exit may leave a
    // profile directory behind.
    EXPECT_TRUE(fs::is_empty(dir));
}

TEST_F(RealBrowser, LeavesNothingInThePersonsFoldersAndClearsProfilesOfKilledOwners) {
    ASSERT_EQ(::setenv("TMPDIR", dir.c_str(), 1), 0);
    std::string config = dir + "/config";
    std::string cache = dir + "/cache";
    fs::create_directories(config);
    fs::create_directories(cache);
    ASSERT_EQ(::setenv("XDG_CONFIG_HOME", config.c_str(), 1), 0);
    ASSERT_EQ(::setenv("XDG_CACHE_HOME", cache.c_str(), 1), 0);
    // A profile whose owner was killed, and one whose owner still runs.
    pid_t dead = ::fork();
    // The child leaves through _exit so that it runs none of the test program's exit handlers.
    // Once the parent has waited for it, its id belongs to no running process and can stand for a
    // killed owner.
    if (dead == 0) {
        ::_exit(0);
    }
    ASSERT_GT(dead, 0);
    ::waitpid(dead, nullptr, 0);
    // The number in the directory name is the owner's process id. This one is dead, the next is
    // the running test itself, and the third has no number, so nothing says that it may be
    // removed.
    std::string stale = dir + "/tagloom-browser-" + std::to_string(dead) + "-AbC123";
    std::string live = dir + "/tagloom-browser-" + std::to_string(::getpid()) + "-XyZ789";
    std::string foreign = dir + "/tagloom-browser-notapid";
    // The subfolder makes each directory non-empty, so clearing the stale one takes a recursive
    // removal.
    for (const std::string& d : {stale, live, foreign}) {
        fs::create_directories(d + "/Default");
    }
    // Starting a browser is what clears old profiles; nothing else is called before the checks.
    StartBrowser();
    EXPECT_FALSE(Exists(stale));
    EXPECT_TRUE(Exists(live));
    EXPECT_TRUE(Exists(foreign));
    std::string profile = client->Process().ProfileDirectory();
    // Searching backwards from position 0 can only match at the start, so this is a test for the
    // prefix. It ties the name the client really uses to the pattern of the made-up ones above.
    EXPECT_EQ(profile.rfind(dir + "/tagloom-browser-" + std::to_string(::getpid()) + "-", 0), 0u)
        << profile;
    std::string path = dir + "/page.htm";
    WriteFile(path, "<p>page");
    Show(path, "file://" + path);
    client.reset();
    // Checked after a page was shown and the browser ended, so files written at startup, in use or
    // on exit would all be found.
    EXPECT_TRUE(fs::is_empty(config));
    EXPECT_TRUE(fs::is_empty(cache));
    EXPECT_FALSE(Exists(profile));
    ::unsetenv("XDG_CONFIG_HOME");
    ::unsetenv("XDG_CACHE_HOME");
}

// Looks at the argument list alone, without starting a browser, so the case for root can be tested
// by an ordinary user.
TEST(BrowserArguments, PipeNeverPortAndNoSandboxOnlyForRoot) {
    BrowserOptions options;
    options.Headless = true;
    for (bool root : {false, true}) {
        std::vector<std::string> args = BrowserArguments(options, "/tmp/p", root);
        auto has = [&](const std::string& arg) {
            return std::find(args.begin(), args.end(), arg) != args.end();
        };
        EXPECT_TRUE(has("--remote-debugging-pipe"));
        EXPECT_TRUE(has("--user-data-dir=/tmp/p"));
        EXPECT_TRUE(has("--headless"));
        EXPECT_TRUE(has("--disable-background-networking"));
        // Comparing with root checks both directions: the switch must be there for root and must
        // be absent otherwise.
        EXPECT_EQ(has("--no-sandbox"), root);
        // Searches within each argument, unlike has, so that the switch is also found with a port
        // number attached.
        EXPECT_TRUE(std::none_of(args.begin(), args.end(), [](const std::string& arg) {
            return arg.find("remote-debugging-port") != std::string::npos;
        }));
        EXPECT_EQ(args.back(), "about:blank");
    }
    options.Headless = false;
    std::vector<std::string> args = BrowserArguments(options, "/tmp/p", false);
    EXPECT_EQ(std::find(args.begin(), args.end(), "--headless"), args.end());
}

}  // namespace
}  // namespace tagloom::devtools
