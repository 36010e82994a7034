/*
 * Checks how the program finds, starts and steers a browser, using TestBrowser as the other side.
 * Most tests set a path or a setting, click Switch To or Source, let messages and idle passes run,
 * and then compare the message boxes, the clipboard, the program's state and the browser's
 * records. The program posts a command, then waits across idle passes for a dialog with the right
 * caption, so the tests also cover timeouts, replaced waits and wrong ids. Name matching and
 * deadline arithmetic are checked directly, without a browser.
 */
#include <memory>

#include "app/viewer_commands.h"
#include "tests/app/scenario.h"
#include "tests/app/test_browser.h"
#include "win/api.h"
#include "win/desktop.h"
#include "win/dialog.h"

namespace tagloom::test {
namespace {

// Fixture with one registered but not yet started browser, whose pathname replaces the default in
// the settings.
class ViewerControl : public Scenario {
  protected:
    void SetUp() override {
        // The base set-up comes first: the browser registers itself on the current desktop, and
        // State() is used right after.
        Scenario::SetUp();
        browser_ = std::make_unique<TestBrowser>();
        State().Viewer.ViewerPathname = TestBrowser::kPathname;
    }
    TestBrowser& Browser() { return *browser_; }
    void Choose(const std::string& path) { State().File.SetFromPath(path); }
    // Until the browser has taken what was posted to it and the idle passes are done.
    void Settle() {
        // Handling one message can post another or leave work for an idle pass, so a single Pump
        // may not be enough. The number is fixed; a longer chain of steps would need more rounds.
        for (int i = 0; i < 4; ++i) {
            Pump();
        }
    }
    bool Waiting() const {
        // The cast is there only to call State() from a const method; nothing is changed through
        // it.
        return const_cast<ViewerControl*>(this)->State().Wait.State != WaitState::WaitNone;
    }
    const win::WindowRecord* IconWindow() {
        return win::Desktop::Current().Info(State().ViewerIconWindow);
    }

  private:
    std::unique_ptr<TestBrowser> browser_;
};

// The notice expected after a successful start. Tests where the browser is already running expect
// no such box.
const Box kLoaded{"Viewer loaded:", TestBrowser::kPathname, kNotice};

TEST_F(ViewerControl, SwitchToStartsTheBrowserOpensTheLocationThenReloads) {
    Choose("/web/page.htm");
    Click(kSwitchToButtonId);
    EXPECT_EQ(TakeBoxes(), Boxes{kLoaded});
    EXPECT_EQ(Browser().Starts, 1);
    // The window is known as soon as the click returns, before Settle: starting and finding happen
    // within the command, while the dialog is handled later.
    EXPECT_EQ(State().ViewerWindow, Browser().Window());
    Settle();
    EXPECT_EQ(Browser().Loaded, std::vector<std::string>{"/web/page.htm"});
    EXPECT_EQ(win::FindWindow(nullptr, "Open Location"), 0u);  // OK closed it
    EXPECT_EQ(ClipboardText(), "/web/page.htm");
    EXPECT_EQ(State().LastUrl, "/web/page.htm");
    EXPECT_FALSE(Waiting());

    Click(kSwitchToButtonId);  // the same path: only Reload
    Settle();
    EXPECT_EQ(Browser().Reloads, 1);
    EXPECT_EQ(Browser().Loaded.size(), 1u);

    Choose("/web/PAGE.htm");  // letter case makes another path
    Click(kSwitchToButtonId);
    Settle();
    EXPECT_EQ(Browser().Loaded, (std::vector<std::string>{"/web/page.htm", "/web/PAGE.htm"}));
    EXPECT_EQ(Browser().Reloads, 1);
    EXPECT_EQ(Browser().Starts, 1);
    EXPECT_EQ(TakeBoxes(), Boxes{});
}

// ViewerWindow is not set here, so Switch To has to search the desktop; Starts staying 0 shows
// that it found the window and did not launch a second browser.
TEST_F(ViewerControl, ARunningBrowserIsFoundAndBeforeAnyChoiceOnlyReloaded) {
    win::HWND window = Browser().MakeWindow();
    // A window of another program is passed over although it lies higher.
    OtherProgramWindow();
    Click(kSwitchToButtonId);
    Settle();
    EXPECT_EQ(State().ViewerWindow, window);
    EXPECT_EQ(Browser().Starts, 0);
    EXPECT_EQ(Browser().Reloads, 1);  // "" is LastUrl too
    EXPECT_TRUE(Browser().Loaded.empty());
    EXPECT_EQ(TakeBoxes(), Boxes{});
}

TEST_F(ViewerControl, BrowserThatCannotBeFoundOrStarted) {
    Choose("/web/page.htm");
    // No program is registered under this pathname, so the start fails and no wait may be left
    // behind.
    State().Viewer.ViewerPathname = "/no/such/netscape.exe";
    Click(kSwitchToButtonId);
    EXPECT_EQ(TakeBoxes(), (Boxes{{"Viewer not found:", "/no/such/netscape.exe", kStop}}));
    EXPECT_FALSE(win::IsWindow(State().ViewerWindow));
    EXPECT_FALSE(Waiting());

    State().Viewer.ViewerPathname = "";  // silently nothing
    Click(kSwitchToButtonId);
    EXPECT_EQ(TakeBoxes(), Boxes{});
    EXPECT_EQ(Browser().Starts, 0);
    EXPECT_FALSE(Waiting());
}

TEST_F(ViewerControl, StartedButItsWindowNotFoundAsksAgainUntilNo) {
    Choose("/web/page.htm");
    // LastUrl equals the chosen path on purpose. If starting the browser did not clear it, the
    // later click would only reload and Loaded would stay empty.
    State().LastUrl = "/web/page.htm";
    Browser().ShowsOnStart = false;
    // Yes searches once more and No gives up, which makes two questions. Starts is still 1 at the
    // end, so a retry looks for the window without launching again.
    User().AnswerQuestion(win::IDYES);
    User().AnswerQuestion(win::IDNO);
    Click(kSwitchToButtonId);
    const Box question{"Could not find viewer parent window. Try again?", TestBrowser::kPathname,
                       kQuestion};
    EXPECT_EQ(TakeBoxes(), (Boxes{kLoaded, question, question}));
    EXPECT_EQ(State().ViewerWindow, 0u);
    EXPECT_EQ(State().LastUrl, "");  // the program started the browser
    EXPECT_FALSE(Waiting());
    // Once its window is there, the next Switch To finds it and opens the location.
    Browser().MakeWindow();
    Click(kSwitchToButtonId);
    Settle();
    EXPECT_EQ(Browser().Starts, 1);
    EXPECT_EQ(Browser().Loaded, std::vector<std::string>{"/web/page.htm"});
    EXPECT_EQ(TakeBoxes(), Boxes{});
}

// The clock starts at 0x7FFFFF9B, so a 5000 ms wait ends at 0x80001323, which is negative as a
// signed number. A plain signed comparison would take the deadline as long past. After 4999 ms the
// wait must still hold, and one more millisecond must end it.
TEST_F(ViewerControl, WaitsTimeOutAtTheDeadlineEvenAcrossTheSignedWrap) {
    Browser().MakeWindow();
    Browser().OpensDialogs = false;
    Choose("/web/page.htm");
    const Box timedOut{"***Timed out waiting for dialog***", "Open Location", kStop};
    // Just below the point where the tick count turns negative as a signed number.
    Clock().Set(0x7FFFFFFFu - 100);
    Click(kSwitchToButtonId);
    EXPECT_TRUE(Waiting());
    Clock().Advance(4999);
    Pump();
    EXPECT_TRUE(Waiting());
    EXPECT_EQ(TakeBoxes(), Boxes{});
    Clock().Advance(1);
    Pump();
    EXPECT_FALSE(Waiting());
    EXPECT_EQ(TakeBoxes(), Boxes{timedOut});

    State().Viewer.ViewerTimeout = 0;  // over on the first idle pass
    // A different path makes sure the click opens a location instead of reloading, whatever the
    // first attempt left in LastUrl.
    Choose("/web/other.htm");
    Click(kSwitchToButtonId);
    EXPECT_EQ(TakeBoxes(), Boxes{timedOut});
    EXPECT_FALSE(Waiting());
    // A dialog that opens later is left alone.
    Browser().OpensDialogs = true;
    // The command goes straight to the browser while the program has no wait pending, so nobody
    // fills in the dialog or presses its OK.
    win::SendMessage(Browser().Window(), win::WM_COMMAND, 32769, 0);
    Settle();
    EXPECT_NE(win::FindWindow(nullptr, "Open Location"), 0u);
    EXPECT_TRUE(Browser().Loaded.empty());
}

TEST_F(ViewerControl, AClipboardHeldElsewhereStopsSwitchToBeforeTheWait) {
    State().ViewerWindow = Browser().MakeWindow();
    Choose("/web/page.htm");
    // The other window holds the clipboard for the whole click, so the program's own attempt to
    // open it fails.
    ASSERT_TRUE(win::OpenClipboard(OtherProgramWindow()));
    Click(kSwitchToButtonId);
    win::CloseClipboard();
    EXPECT_EQ(TakeBoxes(), (Boxes{{"Could not open clipboard", "", kStop}}));
    EXPECT_FALSE(Waiting());
    // LastUrl stays empty because nothing was loaded; the same path would otherwise count as shown
    // and only be reloaded next time.
    EXPECT_EQ(State().LastUrl, "");
    EXPECT_TRUE(Browser().Loaded.empty());
}

TEST_F(ViewerControl, AWindowOfNoModuleIsNeverTheBrowser) {
    win::HWND other = OtherProgramWindow();  // no module, and given a child
    win::CreateWindowEx(0, "STATIC", "", win::WS_CHILD | win::WS_VISIBLE, 0, 0, 5, 5, other, 1, 0);
    // An empty name must not match a window whose module name is missing, although both could look
    // like an empty string.
    EXPECT_EQ(FindViewerWindow(State(), ""), 0u);
    EXPECT_EQ(FindViewerWindow(State(), "testview"), 0u);
    win::HWND window = Browser().MakeWindow();
    EXPECT_EQ(FindViewerWindow(State(), "TESTVIEW"), window);  // letter case aside
}

// Both slash kinds separate components, and dots count only in the last one:
// "/opt/a.b/name.tar.gz" gives "name", not "a". The 16 letters of "chromium-browser" come back
// uncut.
TEST(NamePart, LastComponentUpToItsFirstDotAtFullLength) {
    EXPECT_EQ(NamePart("v:\\winsock\\netscape\\netscape.exe"), "netscape");
    EXPECT_EQ(NamePart("/usr/bin/chromium-browser"), "chromium-browser");
    EXPECT_EQ(NamePart("/opt/a.b/name.tar.gz"), "name");
    EXPECT_EQ(NamePart("firefox"), "firefox");
    EXPECT_EQ(NamePart(""), "");
}

// The sign of the distance between the two ticks decides, not their size. From 0x7FFFFFF0 to
// 0x80001000 there are 4112 ms left, and from 0xFFFFFFF0 to 100 there are 116, so neither deadline
// is reached; an equal tick counts as reached.
TEST(WaitDeadline, ComparesOnTheWrapAroundScale) {
    EXPECT_TRUE(DeadlineReached(5000, 5000));
    EXPECT_FALSE(DeadlineReached(4999, 5000));
    EXPECT_FALSE(DeadlineReached(0x7FFFFFF0u, static_cast<std::int32_t>(0x80001000u)));
    EXPECT_TRUE(DeadlineReached(0x80001000u, static_cast<std::int32_t>(0x80001000u)));
    EXPECT_FALSE(DeadlineReached(0xFFFFFFF0u, 100));
    EXPECT_TRUE(DeadlineReached(101, 100));
}

TEST_F(ViewerControl, ASecondWaitReplacesTheFirst) {
    State().ViewerWindow = Browser().MakeWindow();
    Choose("/web/page.htm");
    // Both commands before an idle pass: the Open Location wait is replaced.
    win::SendMessage(Main(), win::WM_COMMAND, kSwitchToButtonId, 0);
    win::SendMessage(Main(), win::WM_COMMAND, kSourceButtonId, 0);
    Settle();
    EXPECT_EQ(ClipboardText(), Browser().Source);
    // 2 is the default Cancel id of the settings, so the program closed the dialog itself.
    EXPECT_EQ(Browser().ViewSourceClosedWith, std::vector<int>{2});
    win::HWND openLocation = win::FindWindow(nullptr, "Open Location");
    ASSERT_NE(openLocation, 0u);  // untouched
    EXPECT_EQ(win::GetDlgItemText(openLocation, TestBrowser::kOpenLocationEditId), "");
    EXPECT_TRUE(Browser().Loaded.empty());
    EXPECT_EQ(TakeBoxes(), Boxes{});
}

TEST_F(ViewerControl, ViewSourceCopiesThePageSourceAndClosesWithTheCancelSetting) {
    // Unlike Switch To, Source does not start a browser when none is known.
    Click(kSourceButtonId);  // no browser known: nothing at all
    EXPECT_FALSE(Waiting());
    EXPECT_EQ(Browser().Starts, 0);
    EXPECT_EQ(TakeBoxes(), Boxes{});

    State().ViewerWindow = Browser().MakeWindow();
    Browser().Source = std::string(40000, 's');  // longer than EM_SETSEL's 32767
    // An id other than the default 2 proves that the closing command is taken from the setting.
    State().Viewer.ViewerId_ViewSourceDialogCancel = 1;
    Click(kSourceButtonId);
    Settle();
    EXPECT_EQ(ClipboardText(), std::string(32767, 's'));
    EXPECT_EQ(Browser().ViewSourceClosedWith, std::vector<int>{1});
    EXPECT_EQ(win::FindWindow(nullptr, "View Source"), 0u);
    EXPECT_EQ(win::GetActiveWindow(), Main());
    EXPECT_FALSE(Waiting());
}

TEST_F(ViewerControl, AWrongEditIdEndsTheWaitAndLeavesTheDialogOpen) {
    State().ViewerWindow = Browser().MakeWindow();
    Choose("/web/page.htm");
    // The dialog is found by its caption, but it has no control 999. The wait has to end with the
    // error and not go on until the timeout.
    State().Viewer.ViewerId_OpenLocationDialogEdit = 999;
    Click(kSwitchToButtonId);
    EXPECT_EQ(TakeBoxes(), (Boxes{{"***Cannot find edit window***", "", kStop}}));
    EXPECT_FALSE(Waiting());
    EXPECT_NE(win::FindWindow(nullptr, "Open Location"), 0u);
    EXPECT_TRUE(Browser().Loaded.empty());
}

TEST_F(ViewerControl, TheIconIsDrawnWhenTheBrowserIsKnownAndErasedWhenItCloses) {
    EXPECT_TRUE(IconWindow()->Painted.empty());
    // Only the handle is set; the idle passes in Settle notice it, fetch the class icon and paint
    // it. After WM_CLOSE they notice in the same way that the window is gone.
    State().ViewerWindow = Browser().MakeWindow();
    Settle();
    EXPECT_EQ(State().ViewerIcon.Icon, Browser().Icon());
    ASSERT_EQ(IconWindow()->Painted.size(), 1u);
    EXPECT_EQ(IconWindow()->Painted[0].Icon, Browser().Icon());
    EXPECT_EQ(IconWindow()->Painted[0].X, 0);
    EXPECT_EQ(IconWindow()->Painted[0].Y, 0);
    win::SendMessage(Browser().Window(), win::WM_CLOSE, 0, 0);
    Settle();
    EXPECT_EQ(State().ViewerIcon.Icon, 0u);
    EXPECT_TRUE(IconWindow()->Painted.empty());
}

TEST_F(ViewerControl, LocationFetchTakesTheAddressOrSaysWhatIsMissing) {
    // Set before the browser starts, because MakeWindow copies Address into the box when it
    // creates it.
    Browser().Address = std::string(100, 'u');
    std::string address = "old";
    EXPECT_EQ(GetViewerLocation(State(), address, 80), 0);
    // The limit of 80 cuts only the returned address; the clipboard keeps all 100 characters.
    EXPECT_EQ(address, std::string(80, 'u'));
    EXPECT_EQ(TakeBoxes(), Boxes{kLoaded});  // started on the way
    EXPECT_EQ(ClipboardText(), std::string(100, 'u'));

    win::HWND box = Browser().AddressBox();
    // With the box gone the main child is still found, so the edit box is reported. Changing the
    // child's id to 999 makes the earlier step fail, with its own message. In the first case the
    // old address is also cleared.
    win::DestroyWindow(box);
    EXPECT_EQ(GetViewerLocation(State(), address, 80), -1);
    EXPECT_EQ(address, "");
    State().Viewer.ViewerId_Dialog = 999;
    EXPECT_EQ(GetViewerLocation(State(), address, 80), -1);
    EXPECT_EQ(TakeBoxes(), (Boxes{{"***Edit box not found***", "", kPlain},
                                  {"***Dialog window not found***", "", kPlain}}));
}

}  // namespace
}  // namespace tagloom::test
