// The viewer commands against a real browser started through the viewer bridge, headless,
// on local files only, with the program's own message loop and the real clock. Every wait
// is bounded; a browser that cannot be started fails these tests with the reason.
#include <signal.h>

#include <cstdlib>
#include <memory>

#include "app/program.h"
#include "app/viewer_commands.h"
#include "tests/app/scenario.h"
#include "tests/support/real_browser.h"
#include "win/api.h"
#include "win/desktop.h"
#include "win/dialog.h"
#include "win/viewer_bridge/bridge_program.h"

namespace tagloom::test {
namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

constexpr int kPatience = 30000;  // ms; a loaded machine may be slow, a hang is not

class RealBrowser : public Scenario {
  protected:
    void SetUp() override {
        Scenario::SetUp();
        Desktop().Desk().SetClock(nullptr);
        win::ViewerBridgeOptions options;
        options.Headless = true;
        options.ShowOutput = std::getenv("TAGLOOM_BROWSER_OUTPUT") != nullptr;
        win::RegisterViewerBridge(options);
        State().Viewer.ViewerPathname = tagloom::test::RealBrowserProgram();
    }

    void Press(int id) { win::SendMessage(win::GetDlgItem(Main(), id), win::BM_CLICK, 0, 0); }
    win::ViewerBridge* Bridge() { return win::FindViewerBridge(State().ViewerWindow); }
    std::string AddressBoxText() {
        win::HWND child = win::GetDlgItem(State().ViewerWindow, State().Viewer.ViewerId_Dialog);
        return win::GetDlgItemText(child, kLocationEditId);
    }
    // The person waits until the browser shows `url`, loaded, in its address box too.
    void WaitUntilShown(const std::string& url) {
        User().WaitFor(
            [this, url] {
                win::ViewerBridge* b = Bridge();
                return b != nullptr && b->Client().CurrentUrl() == url && !b->Client().Loading() &&
                       AddressBoxText() == url && State().Wait.State == WaitState::WaitNone;
            },
            kPatience,
            "the browser to show " + url + " (TAGLOOM_BROWSER_OUTPUT=1 shows what it says)");
    }
    void WaitUntilSourceCopied() {
        User().WaitFor(
            [this] {
                return State().Wait.State == WaitState::WaitNone &&
                       win::FindWindow(nullptr, "View Source") == 0;
            },
            kPatience, "the page source");
    }
};

TEST_F(RealBrowser, SwitchToSourceAndExtractDriveTheBrowser) {
    std::string path = Write("my page.htm", "<HTML><A NAME=\"one\">One</A>\r\n<a name=two>Two</a>");
    std::string url = "file://" + Dir() + "/my%20page.htm";
    State().File.SetFromPath(path);

    // The browser is started, shown the file through its Open Location dialog, which then
    // goes; the address box and the browser agree on the address.
    User().Then([this] { Press(kSwitchToButtonId); });
    WaitUntilShown(url);
    User().Then([this] {
        EXPECT_EQ(win::FindWindow(nullptr, "Open Location"), 0u);
        EXPECT_EQ(State().LastUrl, State().File.Path);
        EXPECT_NE(State().ViewerIcon.Icon, 0u);  // the browser's icon is shown
    });

    // The same file again is a reload: the browser reads the changed file.
    const std::string changed = "<p>caf\xc3\xa9\r\n<A NAME=\"x y\">X</A> <a name=\"z\">Z</A>\n";
    User().Then([&] {
        Write("my page.htm", changed);
        Press(kSwitchToButtonId);
    });
    WaitUntilShown(url);

    // Its source comes to the clipboard byte for byte, and its View Source dialog goes.
    User().Then([this] { Press(kSourceButtonId); });
    WaitUntilSourceCopied();
    User().Then([&] { EXPECT_EQ(ClipboardText(), changed); });

    // " Extract >" proposes the browser's address and harvests the source under it.
    std::string proposed;
    User().Answer({"Extract anchors from clipboard",
                   [&](win::HWND dlg) { proposed = win::GetDlgItemText(dlg, win::kInputEditId); },
                   {},
                   win::IDOK});
    User().Then([this] { Press(kExtractButtonId); });
    RunLoop();

    EXPECT_EQ(proposed, url);
    EXPECT_EQ(AnchorPairs(), (Pairs{{url + "#x y", "X"}, {url + "#z", "Z"}}));
    EXPECT_EQ(TakeBoxes(), (Boxes{{"Viewer loaded:", tagloom::test::RealBrowserProgram(), kNotice},
                                  {"Anchors extracted", "    2", kNotice}}));
}

TEST_F(RealBrowser, AutoLinkOverTheShownFileShowsTheResultAtOnce) {
    std::string path = Write("page.htm", "<P>See HTML.</P>\r\n");
    std::string url = "file://" + path;
    State().File.SetFromPath(path);
    User().Then([this] { Press(kSwitchToButtonId); });
    WaitUntilShown(url);
    AddAnchors({{"terms.htm#HTML", "HTML"}});
    User().ChooseFile(path);
    User().ChooseFile(path);
    User().AnswerQuestion(win::IDYES);
    User().Enter("(see)");
    User().Then([this] { Press(kAutolinkButtonId); });
    // Nobody asks the browser to reload: the page follows its file.
    std::string links;
    bool asked = false;
    User().WaitFor(
        [&] {
            if (!asked && Bridge() != nullptr) {
                asked = true;
                Bridge()->Client().Evaluate(tagloom::devtools::kFirstTab,
                                            "String(document.links.length)",
                                            [&](const tagloom::devtools::BrowserResult& r) {
                                                links = r.Text;
                                                asked = false;
                                            });
                win::Desktop::Current().DescriptorsChanged();
            }
            return links == "1";
        },
        kPatience, "the page with its new link");
    RunLoop();
    EXPECT_EQ(TakeBoxes(), (Boxes{{"Viewer loaded:", tagloom::test::RealBrowserProgram(), kNotice},
                                  ReplaceQuestion(path),
                                  {"Links added:", "    1", kNotice}}));
}

TEST_F(RealBrowser, ABrowserClosedFromOutsideIsStartedAgain) {
    std::string path = Write("a.htm", "<p>a");
    std::string url = "file://" + path;
    State().File.SetFromPath(path);
    User().Then([this] { Press(kSwitchToButtonId); });
    WaitUntilShown(url);
    pid_t first = 0;
    User().Then([&] {
        first = Bridge()->Client().Process().Pid();
        ASSERT_EQ(::kill(first, SIGKILL), 0);
    });
    // Its windows go, and with them the icon, on the next idle pass.
    User().WaitFor(
        [this] { return !win::IsWindow(State().ViewerWindow) && State().ViewerIcon.Icon == 0; },
        kPatience, "the killed browser's windows to go");
    User().Then([this] { Press(kSwitchToButtonId); });
    WaitUntilShown(url);
    User().Then([&] { EXPECT_NE(Bridge()->Client().Process().Pid(), first); });
    RunLoop();
    EXPECT_EQ(TakeBoxes(),
              (Boxes{{"Viewer loaded:", tagloom::test::RealBrowserProgram(), kNotice},
                     {"Viewer loaded:", tagloom::test::RealBrowserProgram(), kNotice}}));
}

TEST_F(RealBrowser, ABrowserThatIsNotInstalledIsNotFound) {
    State().Viewer.ViewerPathname = Dir() + "/chromium";
    Click(kSwitchToButtonId);
    EXPECT_EQ(TakeBoxes(), (Boxes{{"Viewer not found:", Dir() + "/chromium", kStop}}));
    EXPECT_FALSE(win::IsWindow(State().ViewerWindow));
}

TEST(BridgeIds, AreTheViewerSettingsDefaults) {
    ViewerSettings defaults;
    EXPECT_EQ(defaults.ViewerId_Dialog, win::kBridgeMainChildId);
    EXPECT_EQ(defaults.ViewerId_OpenLocation, win::kBridgeOpenLocation);
    EXPECT_EQ(defaults.ViewerId_Reload, win::kBridgeReload);
    EXPECT_EQ(defaults.ViewerId_ViewSource, win::kBridgeViewSource);
    EXPECT_EQ(defaults.ViewerCaption_OpenLocationDialog, win::kBridgeOpenLocationCaption);
    EXPECT_EQ(defaults.ViewerId_OpenLocationDialogEdit, win::kBridgeOpenLocationEditId);
    EXPECT_EQ(defaults.ViewerCaption_ViewSourceDialog, win::kBridgeViewSourceCaption);
    EXPECT_EQ(defaults.ViewerId_ViewSourceDialogEdit, win::kBridgeViewSourceEditId);
    EXPECT_EQ(kLocationEditId, win::kBridgeAddressBoxId);
}

}  // namespace
}  // namespace tagloom::test
