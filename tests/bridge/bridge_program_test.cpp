// The bridge as a program of the desktop: its windows and dialogs against the real
// browser, headless, on local files only; and how it finds the browser's icon.
#include <signal.h>
#include <stdlib.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "tests/support/real_browser.h"
#include "tests/support/scratch.h"
#include "win/api.h"
#include "win/dialog.h"
#include "win/exec.h"
#include "win/headless/headless.h"
#include "win/profile.h"
#include "win/viewer_bridge/bridge_program.h"
#include "win/viewer_bridge/browser_icon.h"

namespace win {
namespace {

namespace fs = std::filesystem;

constexpr int kPatience = 30000;  // ms; a loaded machine may be slow, a hang is not

// Missing parent folders are made first. The stream is a temporary, so it is closed at the end of
// its statement and the bytes can be read by another process as soon as this returns.
void WriteFile(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

class BridgeProgram : public ::testing::Test {
  protected:
    void SetUp() override {
        // A failure the desktop reports fails the running test but does not stop it.
        desk_.User().OnFailure([](const std::string& message) { ADD_FAILURE() << message; });
        desk_.Desk().SetClock(nullptr);
        ViewerBridgeOptions options;
        options.Headless = true;
        // Setting the variable to anything, even to nothing, shows the browser's output.
        options.ShowOutput = std::getenv("TAGLOOM_BROWSER_OUTPUT") != nullptr;
        RegisterViewerBridge(options);
    }

    // The loop's work, as the message loop does it, until the condition holds.
    bool PumpUntil(const std::function<bool()>& done) {
        // Each call gets its own full patience, also one made from inside another call's
        // condition. The steady clock keeps a change of the system time from moving the deadline.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kPatience);
        // The condition is tested before the deadline, so one that already holds returns true
        // without dispatching anything.
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            // A handled message may post another, so the queue is emptied before the descriptors
            // are polled. What they bring is dispatched in the next round.
            while (desk_.Desk().DispatchPosted()) {
            }
            headless::PollDescriptorSources(desk_.Desk(), 10);
        }
        return true;
    }
    HWND StartBrowser() {
        // WinExec reports success with a number above 32, and no window handle comes back. The new
        // frame is therefore taken from the top of the desktop. The checks are EXPECTs because an
        // ASSERT cannot be used in a function that returns a value.
        EXPECT_EQ(WinExec(tagloom::test::RealBrowserProgram(), SW_SHOWNOACTIVATE), 33u)
            << "cannot start " << tagloom::test::RealBrowserProgram()
            << " (scripts/deps test installs chromium; TAGLOOM_TEST_BROWSER names another)";
        HWND frame = GetTopWindow(GetDesktopWindow());
        EXPECT_NE(FindViewerBridge(frame), nullptr);
        return frame;
    }
    // GetDlgItem looks only among direct children, and the box is a child of the main child, so it
    // takes two steps from the frame.
    HWND AddressBox(HWND frame) {
        return GetDlgItem(GetDlgItem(frame, kBridgeMainChildId), kBridgeAddressBoxId);
    }
    // The message is posted, not sent: nothing has happened when this returns, and a caller must
    // pump before it looks for the effect.
    void Command(HWND window, int id) { PostMessage(window, WM_COMMAND, id, 0); }

    headless::HeadlessDesktop desk_;
    tagloom::test::ScratchDir scratch_;
    // Made from scratch_, so it has to be declared after it.
    std::string dir_ = scratch_.Dir().string();
};

TEST_F(BridgeProgram, WindowsOfTheBrowsersModuleWithItsIconAndAddress) {
    HWND frame = StartBrowser();
    EXPECT_EQ(GetModuleFileName(GetWindowWord(frame, GWW_HINSTANCE)),
              tagloom::test::RealBrowserProgram());
    EXPECT_NE(GetClassWord(frame, GCW_HICON), 0u);
    ASSERT_TRUE(IsWindow(AddressBox(frame)));

    // The space in the name tells a typed path from an address: "a b.htm" goes in and "a%20b.htm"
    // must come back.
    std::string page = dir_ + "/a b.htm";
    WriteFile(page, "<p>a");
    std::string url = "file://" + dir_ + "/a%20b.htm";
    // Open Location: the typed path is loaded and the dialog goes.
    Command(frame, kBridgeOpenLocation);
    ASSERT_TRUE(PumpUntil([] { return FindWindow(nullptr, kBridgeOpenLocationCaption) != 0; }));
    HWND dialog = FindWindow(nullptr, kBridgeOpenLocationCaption);
    ASSERT_TRUE(IsWindow(GetDlgItem(dialog, kBridgeOpenLocationEditId)));
    SetDlgItemText(dialog, kBridgeOpenLocationEditId, page);
    Command(dialog, IDOK);
    // The browser loads the page in its own process, so the address changes some time after IDOK
    // has been handled.
    ASSERT_TRUE(PumpUntil([&] { return GetWindowText(AddressBox(frame)) == url; }))
        << GetWindowText(AddressBox(frame));
    EXPECT_FALSE(IsWindow(dialog));
    // Cancel loads nothing.
    Command(frame, kBridgeOpenLocation);
    ASSERT_TRUE(PumpUntil([] { return FindWindow(nullptr, kBridgeOpenLocationCaption) != 0; }));
    dialog = FindWindow(nullptr, kBridgeOpenLocationCaption);
    SetDlgItemText(dialog, kBridgeOpenLocationEditId, dir_ + "/other.htm");
    Command(dialog, IDCANCEL);
    ASSERT_TRUE(PumpUntil([&] { return !IsWindow(dialog); }));
    EXPECT_EQ(FindViewerBridge(frame)->Client().CurrentUrl(), url);
}

TEST_F(BridgeProgram, ViewSourceHoldsTheBytesAndAnyCommandClosesIt) {
    // Longer than a 16-bit edit box held: selecting "to 32767" still takes all of it.
    std::string source = "<HTML>\r\n" + std::string(40000, 'x') + "\r\n<A NAME=end>E</A>";
    std::string page = dir_ + "/big.htm";
    WriteFile(page, source);
    EXPECT_EQ(WinExec(tagloom::test::RealBrowserProgram() + " " + page, SW_SHOW),
              33u);  // the tail is an address
    HWND frame = GetTopWindow(GetDesktopWindow());
    // The page has to be loaded before its source is asked for.
    ASSERT_TRUE(PumpUntil([&] { return GetWindowText(AddressBox(frame)) == "file://" + page; }));
    // Each round opens the dialog afresh, as the command of the round before has closed it.
    for (int closer : {IDCANCEL, IDOK}) {
        Command(frame, kBridgeViewSource);
        ASSERT_TRUE(PumpUntil([] { return FindWindow(nullptr, kBridgeViewSourceCaption) != 0; }));
        HWND dialog = FindWindow(nullptr, kBridgeViewSourceCaption);
        HWND edit = GetDlgItem(dialog, kBridgeViewSourceEditId);
        // The source is 40,027 bytes long, well under the limit of 1 << 20 passed here, so the
        // comparison sees all of it.
        EXPECT_EQ(GetWindowText(edit, 1 << 20), source);
        SetFocus(edit);
        // The low word is the start and the high word the end. Taken literally, 32767 would leave
        // the last 7,260 bytes out of the copy.
        SendMessage(edit, EM_SETSEL, 0, MAKELPARAM(0, 32767));
        SendMessage(edit, WM_COPY, 0, 0);
        ASSERT_TRUE(OpenClipboard(0));
        HGLOBAL text = GetClipboardData(CF_TEXT);
        // The text is compared while the clipboard is still open, since the handle belongs to the
        // clipboard and not to the test.
        EXPECT_EQ(std::string(GlobalLock(text)), source);
        CloseClipboard();
        // Sent, not posted, so the dialog must be gone on return, with no pumping between.
        SendMessage(dialog, WM_COMMAND, closer, 0);
        EXPECT_FALSE(IsWindow(dialog)) << closer;
    }
}

TEST_F(BridgeProgram, ClosingTheWindowEndsTheBrowserAndTheBrowsersEndTheWindows) {
    HWND frame = StartBrowser();
    // The number is kept from before the close, because the bridge that knows it goes away with
    // the window.
    pid_t pid = FindViewerBridge(frame)->Client().Process().Pid();
    SendMessage(frame, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(frame));  // at once, so no command reaches a closing browser
    // Signal 0 only asks whether the process exists. ESRCH means it has ended and has also been
    // waited for, as a process not yet reaped would still be found.
    EXPECT_TRUE(PumpUntil([&] { return ::kill(pid, 0) != 0 && errno == ESRCH; }));
    EXPECT_FALSE(desk_.Desk().HasDescriptorSources());  // the bridge has gone too

    frame = StartBrowser();
    Command(frame, kBridgeOpenLocation);
    ASSERT_TRUE(PumpUntil([] { return FindWindow(nullptr, kBridgeOpenLocationCaption) != 0; }));
    // SIGKILL cannot be caught, so the browser has no chance to announce its end and the bridge
    // must notice it by itself.
    ASSERT_EQ(::kill(FindViewerBridge(frame)->Client().Process().Pid(), SIGKILL), 0);
    EXPECT_TRUE(PumpUntil([&] { return !IsWindow(frame); }));
    EXPECT_EQ(FindWindow(nullptr, kBridgeOpenLocationCaption), 0u);  // its dialogs went too
    EXPECT_FALSE(desk_.Desk().HasDescriptorSources());
}

TEST_F(BridgeProgram, WhileTheBoxIsCheckedTheShownPageFollowsItsFile) {
    ViewerBridgeOptions options;
    options.Headless = true;
    options.SettingsFile = dir_ + "/settings.ini";
    // Registered again over the fixture's options, before the browser starts, so that this bridge
    // keeps its settings in the scratch folder.
    RegisterViewerBridge(options);
    std::string page = dir_ + "/p.htm";
    // The text is written beside the page and renamed over it, so the page is never seen half
    // written. The file behind the name is a new one after each save, which following the page has
    // to survive.
    auto save = [&](const std::string& text) {
        WriteFile(page + ".new", "<p>" + text);
        ASSERT_EQ(::rename((page + ".new").c_str(), page.c_str()), 0);
    };
    save("first");
    HWND frame = StartBrowser();
    ViewerBridge* bridge = FindViewerBridge(frame);
    HWND box = GetDlgItem(frame, kBridgeReloadOnChangeId);
    ASSERT_EQ(box, bridge->ReloadOnChangeBox());
    EXPECT_EQ(GetWindowText(box), kBridgeReloadOnChangeCaption);
    // No settings file exists yet, so checked is what the box starts with by default.
    EXPECT_EQ(SendMessage(box, BM_GETCHECK, 0, 0), static_cast<LRESULT>(BST_CHECKED));
    // The loads of the page, as the browser tells them to the bridge.
    int loads = 0;
    // The bridge's own handler is wrapped, not replaced, and still has to be called. Only loads
    // that end at the page's address count, so a start page does not.
    auto bridgeLoaded = bridge->Client().OnLoaded;
    bridge->Client().OnLoaded = [&, bridgeLoaded](tagloom::devtools::TabId tab) {
        loads += bridge->Client().CurrentUrl() == "file://" + page ? 1 : 0;
        bridgeLoaded(tab);
    };
    // Waits until exactly `count` loads have been seen and the body reads `text`. One load too
    // many never matches and fails when the patience runs out, so a page reloaded twice for one
    // save can show. The failure branch records what was seen last and yields false.
    auto shows = [&](int count, const std::string& text) {
        std::string now;
        return PumpUntil([&] {
                   if (loads != count) {
                       return false;
                   }
                   std::optional<tagloom::devtools::BrowserResult> result;
                   // The answer arrives through a callback, so an inner pump runs until it is
                   // there. A text that does not match yet is asked for again in the next round.
                   bridge->Client().Evaluate(
                       tagloom::devtools::kFirstTab, "document.body.textContent",
                       [&](const tagloom::devtools::BrowserResult& r) { result = r; });
                   desk_.Desk().DescriptorsChanged();
                   PumpUntil([&] { return result.has_value(); });
                   now = result ? result->Text : "";
                   return now == text;
               }) ||
               (ADD_FAILURE() << "load " << loads << " shows " << now << ", not load " << count
                              << " " << text,
                false);
    };
    bridge->Client().Navigate(page);
    ASSERT_TRUE(shows(1, "first"));
    save("second");
    EXPECT_TRUE(shows(2, "second"));

    SendMessage(box, BM_CLICK, 0, 0);
    EXPECT_EQ(SendMessage(box, BM_GETCHECK, 0, 0), static_cast<LRESULT>(BST_UNCHECKED));
    // The default is empty, so "0" proves that the click wrote the key at once, while the browser
    // still runs.
    EXPECT_EQ(GetPrivateProfileString(kBridgeSettingsSection, kBridgeReloadOnChangeKey, "", 8,
                                      options.SettingsFile),
              "0");
    // Unchecked, a save waits for the program's own reload.
    save("third");
    Command(frame, kBridgeReload);
    EXPECT_TRUE(shows(3, "third"));
    SendMessage(box, BM_CLICK, 0, 0);
    EXPECT_EQ(GetPrivateProfileString(kBridgeSettingsSection, kBridgeReloadOnChangeKey, "", 8,
                                      options.SettingsFile),
              "1");
    save("fourth");
    // Checking the box must not load the page by itself: the fourth save has to be load 4.
    EXPECT_TRUE(shows(4, "fourth"));

    // The next browser's box starts as it was left.
    SendMessage(box, BM_CLICK, 0, 0);
    SendMessage(frame, WM_CLOSE, 0, 0);
    // The old bridge must be gone before the next browser starts.
    ASSERT_TRUE(PumpUntil([&] { return !desk_.Desk().HasDescriptorSources(); }));
    frame = StartBrowser();
    EXPECT_EQ(SendMessage(GetDlgItem(frame, kBridgeReloadOnChangeId), BM_GETCHECK, 0, 0),
              static_cast<LRESULT>(BST_UNCHECKED));
}

TEST_F(BridgeProgram, OnlyItsOwnWindowsAreBridges) {
    HWND other = CreateWindowEx(0, kDialogClass, "Other", WS_POPUP, 0, 0, 10, 10, 0, 0, 0);
    EXPECT_EQ(FindViewerBridge(other), nullptr);
    // A null window is a valid question with the answer "no bridge".
    EXPECT_EQ(FindViewerBridge(0), nullptr);
    // A browser that is not there is a program not found.
    EXPECT_EQ(WinExec(dir_ + "/google-chrome-beta", SW_SHOW), 2u);
    // The failed start left no frame behind: the plain window is still on top.
    EXPECT_EQ(GetTopWindow(GetDesktopWindow()), other);
}

TEST(DesktopEntryIcon, TheIconOfTheEntryThatStartsTheProgram) {
    // The carriage return after %U and the blanks around "chromium" must not end up in the values.
    const std::string entry =
        "[Desktop Entry]\nName=Chromium\nExec=/usr/bin/chromium %U\r\nIcon = chromium \n"
        "[Desktop Action new]\nExec=/usr/bin/other\nIcon=other\n";
    struct Case {
        std::string Entry, Program;
        std::optional<std::string> Icon;
    } cases[] = {
        {entry, "/usr/bin/chromium", "chromium"},
        {entry, "chromium", "chromium"},          // found on PATH: the file name is what counts
        {entry, "/usr/bin/other", std::nullopt},  // only the main group's Exec
        {entry, "/usr/bin/chromium-browser", std::nullopt},
        {"[Desktop Entry]\nIcon=/opt/b/b.png\nExec=\"/opt/my b/brave\" --x\n", "/opt/my b/brave",
         "/opt/b/b.png"},
        {"[Desktop Entry]\nExec=chromium\n", "chromium", std::nullopt},
        {"Exec=chromium\nIcon=x\n", "chromium", std::nullopt},  // outside any group
        {"", "", std::nullopt},
    };
    for (const Case& c : cases) {
        // Names are compared whole: "chromium" does not answer for "chromium-browser". Quotes in
        // Exec hold a path with a space together, and an entry that matches but has no Icon gives
        // nothing.
        EXPECT_EQ(DesktopEntryIcon(c.Entry, c.Program), c.Icon) << c.Entry << " / " << c.Program;
    }
}

TEST(BrowserIcon, FromTheDesktopEntryThroughTheHicolorTheme) {
    tagloom::test::ScratchDir scratch;
    std::string dir = scratch.Dir().string();
    const char* old = std::getenv("XDG_DATA_DIRS");
    // Copied, because setenv may invalidate what getenv returned. Afterwards `old` is only tested
    // for null.
    std::string saved = old != nullptr ? old : "";
    ::setenv("XDG_DATA_DIRS", dir.c_str(), 1);
    ::setenv("XDG_DATA_HOME", (dir + "/none").c_str(), 1);
    WriteFile(dir + "/applications/b.desktop",
              "[Desktop Entry]\nExec=/opt/b/brave-browser\nIcon=bee\n");
    const std::string png = std::string("\x89PNG\r\n\x1a\n", 8) + "rest";
    WriteFile(dir + "/icons/hicolor/48x48/apps/bee.png", png);
    EXPECT_NE(
        BrowserIconImage("/opt/b/brave-browser").find("data:image/png;base64," + EncodeBase64(png)),
        std::string::npos);
    // A scalable icon is used as it is; with none the globe stands in.
    WriteFile(dir + "/icons/hicolor/scalable/apps/bee.svg", "<svg id=\"bee\"/>");
    // The PNG is still there, so this also shows that the scalable icon is preferred, and that a
    // bare file name finds an entry whose Exec is a full path.
    EXPECT_EQ(BrowserIconImage("brave-browser"), "<svg id=\"bee\"/>");
    EXPECT_NE(BrowserIconImage("/opt/x/vivaldi").find("<svg"), std::string::npos);
    // A variable that was unset is unset again, which is not the same as leaving it empty.
    old != nullptr ? ::setenv("XDG_DATA_DIRS", saved.c_str(), 1) : ::unsetenv("XDG_DATA_DIRS");
    ::unsetenv("XDG_DATA_HOME");

    EXPECT_EQ(EncodeBase64(""), "");
    // One byte, 0x66, splits into 011001 and 10 filled up to 100000, which are 25 and 32: "Z" and
    // "g", then two pads.
    EXPECT_EQ(EncodeBase64("f"), "Zg==");
    EXPECT_EQ(EncodeBase64("fo"), "Zm8=");
    EXPECT_EQ(EncodeBase64("foo"), "Zm9v");
    // Bytes above 0x7f must not be sign-extended and a zero byte must not end the input. ff fe 00
    // gives 63, 63, 56, 0, or "//4A", and the lone "z" gives "eg==".
    EXPECT_EQ(EncodeBase64(std::string("\xff\xfe\x00z", 4)), "//4Aeg==");
}

}  // namespace
}  // namespace win
