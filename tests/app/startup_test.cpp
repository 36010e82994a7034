/*
 * Checks the state the program has right after start-up: its windows against the dialog template,
 * its default settings, the settings file name, the command table, and how it closes. Most of it
 * inspects the window records of the headless desktop, where sizes are fixed and can be compared
 * as exact pixels. The Startup tests find the program already started by the fixture. Those
 * outside a fixture start it themselves, because they prepare the environment first, run the real
 * executable, or run the whole message loop.
 */
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "app/command_table.h"
#include "app/main_window.h"
#include "app/startup.h"
#include "app/transfer_window.h"
#include "tests/app/scenario.h"
#include "tests/support/scratch.h"
#include "win/api.h"
#include "win/desktop.h"
#include "win/dialog.h"

namespace tagloom::test {
namespace {

class Startup : public Scenario {};

TEST_F(Startup, MainWindowHoldsTheTemplateExactly) {
    EXPECT_EQ(win::GetWindowText(Main()), "TagloomW 1996.6.5");
    EXPECT_EQ(win::GetClassName(Main()), "TagloomWindow");
    EXPECT_TRUE(win::IsWindowVisible(Main()));
    const win::WindowRecord* main = win::Desktop::Current().Info(Main());
    const std::uint32_t frame = win::WS_POPUP | win::WS_CAPTION | win::WS_SYSMENU |
                                win::WS_MINIMIZEBOX | win::WS_MAXIMIZEBOX;
    // The mask has one bit more than the expected value, the thick frame, so this holds only if
    // every listed style is set and the window has no sizing border.
    EXPECT_EQ(main->Style & (frame | win::WS_THICKFRAME), frame);
    win::RECT client;
    win::GetClientRect(Main(), &client);
    // The headless front end's base units make one dialog unit two pixels either way.
    EXPECT_EQ(client, (win::RECT{0, 0, 614, 458}));
    // One pixel at the left and the caption at the top lie between the window's corner and its
    // client area. The client area starts at 44,-90, which is 22,-45 in dialog units.
    EXPECT_EQ(main->Rect.left + 1, 44);
    EXPECT_EQ(main->Rect.top + win::GetSystemMetrics(win::SM_CYCAPTION), -90);

    // Every control of the template, in its order, at its place: one dialog unit is two
    // pixels here.
    const std::vector<win::DialogItem>& items = MainWindowTemplate().Items;
    EXPECT_EQ(items.size(), 41u);
    std::size_t buttons = 0;
    // Child windows are walked side by side with the template's items, so a control that is
    // absent, extra or out of order shows up as a mismatch from that place on.
    win::HWND child = win::GetWindow(Main(), win::GW_CHILD);
    for (const win::DialogItem& item : items) {
        ASSERT_NE(child, 0u) << item.Text;
        const win::WindowRecord* w = win::Desktop::Current().Info(child);
        SCOPED_TRACE(item.Text);
        // Window ids are read as 16-bit words, so the template's id is cut to the same width; an
        // Id of -1 would read back as 65535.
        EXPECT_EQ(win::GetWindowWord(child, win::GWW_ID), static_cast<std::uint16_t>(item.Id));
        EXPECT_EQ(w->ClassName, item.ClassName);
        EXPECT_EQ(w->Text, item.Text);
        // Position and size are scaled together: an item at 10,20 that is 30 wide and 5 high must
        // lie at 20,40 to 80,50.
        EXPECT_EQ(w->Rect, (win::RECT{2 * item.X, 2 * item.Y, 2 * (item.X + item.Cx),
                                      2 * (item.Y + item.Cy)}));
        // The type bits of a BUTTON or STATIC: push button, group box, icon, frame, alignment.
        EXPECT_EQ(w->Style & win::SS_TYPEMASK, item.Style & win::SS_TYPEMASK);
        // Group boxes are of class BUTTON too and have no command, so they are kept out of the
        // count that is compared with the command table.
        bool pushButton =
            item.ClassName == "BUTTON" && (item.Style & win::BS_TYPEMASK) != win::BS_GROUPBOX;
        if (pushButton) {
            // Plain push buttons with a tab stop; none is the default button.
            EXPECT_EQ(w->Style & win::BS_TYPEMASK, win::BS_PUSHBUTTON);
            EXPECT_NE(w->Style & win::WS_TABSTOP, 0u);
            ++buttons;
        }
        if (item.ClassName == "STATIC" && (item.Style & win::SS_TYPEMASK) == win::SS_ICON) {
            // For an icon control the text is the name of the icon resource; a handle of 0 means
            // that it did not load.
            EXPECT_NE(w->Icon, 0u) << "no icon resource " << item.Text;
        }
        child = win::GetWindow(child, win::GW_HWNDNEXT);
    }
    EXPECT_EQ(buttons, CommandTable().size());  // every button has its command
    // After the template's controls only the viewer icon window follows.
    EXPECT_EQ(child, State().ViewerIconWindow);
    EXPECT_EQ(win::GetWindow(child, win::GW_HWNDNEXT), 0u);
}

TEST_F(Startup, ClassIconLabelsCurrentFileAndOptions) {
    EXPECT_EQ(win::GetClassWord(Main(), win::GCW_HICON), win::LoadIcon(State().Instance, "ICON_1"));
    // Two failed loads would be equal as well, both 0, so the line above proves nothing without
    // this one.
    EXPECT_NE(win::GetClassWord(Main(), win::GCW_HICON), 0u);
    EXPECT_EQ(Label(kCountLabelId), "");
    EXPECT_EQ(Label(kStatusLabelId), "");
    EXPECT_EQ(State().File.Dir, "");
    // Together with the extension this forms the mask *.* that the first file dialog proposes.
    EXPECT_EQ(State().File.Name, "*");
    EXPECT_EQ(State().File.Ext, ".*");
    EXPECT_EQ(State().File.Path, "");
    EXPECT_EQ(State().Options.LinkText, "");
    EXPECT_EQ(State().Options.AnchorLinkText, "*");
    EXPECT_EQ(State().Options.HeadLevels, 0);
    EXPECT_EQ(State().Options.UrlTag, ' ');
    EXPECT_EQ(State().IniFileName, "TAGLOOMW.INI");
    EXPECT_EQ(State().Anchors.Count(), 0u);
    EXPECT_EQ(TakeBoxes(), Boxes{});  // start-up shows no message
}

TEST_F(Startup, ViewerIconWindowLiesExactlyOverItsFrame) {
    win::HWND icon = State().ViewerIconWindow;
    ASSERT_TRUE(win::IsWindow(icon));
    EXPECT_TRUE(win::IsWindowVisible(icon));
    EXPECT_EQ(win::GetParent(icon), Main());
    const win::WindowRecord* w = win::Desktop::Current().Info(icon);
    EXPECT_EQ(w->Style & (win::WS_BORDER | win::WS_CAPTION), 0u);
    // The viewer frame is at 86,139 and 16 by 16 dialog units: 172,278 in the client area.
    EXPECT_EQ(w->Rect, (win::RECT{172, 278, 172 + 33, 278 + 33}));
    EXPECT_TRUE(w->Painted.empty());  // nothing to show until a browser is known
}

TEST_F(Startup, ViewerIconWindowDrawsTheIconItIsGiven) {
    win::HWND icon = State().ViewerIconWindow;
    win::HICON picture = win::LoadIcon(State().Instance, "IconAnchor");
    State().ViewerIcon.Icon = picture;
    // Setting the icon does not redraw anything by itself: the window is invalidated with its
    // background to be erased, and Pump then delivers the paint.
    win::InvalidateRect(icon, nullptr, true);
    Pump();
    const win::WindowRecord* w = win::Desktop::Current().Info(icon);
    ASSERT_EQ(w->Painted.size(), 1u);
    EXPECT_EQ(w->Painted[0].Icon, picture);
    EXPECT_EQ(w->Painted[0].X, 0);  // at the window's top-left corner
    EXPECT_EQ(w->Painted[0].Y, 0);
    State().ViewerIcon.Icon = 0;
    win::InvalidateRect(icon, nullptr, true);
    Pump();
    EXPECT_TRUE(win::Desktop::Current().Info(icon)->Painted.empty());  // background only
}

TEST_F(Startup, TransferWindowIsHiddenOnTopAndSizedToItsButton) {
    win::HWND transfer = State().TransferWindow;
    ASSERT_TRUE(win::IsWindow(transfer));
    EXPECT_FALSE(win::IsWindowVisible(transfer));
    EXPECT_EQ(win::GetParent(transfer), 0u);
    EXPECT_EQ(win::GetWindowText(transfer), "");
    const win::WindowRecord* w = win::Desktop::Current().Info(transfer);
    EXPECT_NE(w->ExStyle & win::WS_EX_TOPMOST, 0u);
    EXPECT_EQ(w->Style & (win::WS_SYSMENU | win::WS_MINIMIZEBOX | win::WS_MAXIMIZEBOX |
                          win::WS_THICKFRAME),
              0u);
    win::HWND button = win::GetDlgItem(transfer, kTransferButtonId);
    EXPECT_EQ(win::GetWindowText(button), "Transfer to TagloomW");
    // 20 characters of 8 by 16 pixels in the headless front end's font.
    win::RECT b, t;
    win::GetWindowRect(button, &b);
    win::GetWindowRect(transfer, &t);
    // 20 characters make 160 pixels, plus 8 for the button's margins; the height is likewise 16
    // plus 8. The window adds one pixel to the width and the caption to the height.
    EXPECT_EQ(b.Width(), 168);
    EXPECT_EQ(b.Height(), 24);
    EXPECT_EQ(t.Width(), 169);
    EXPECT_EQ(t.Height(), 24 + win::GetSystemMetrics(win::SM_CYCAPTION));
    // Always on top: above the main window although made before it.
    EXPECT_EQ(win::GetTopWindow(0), transfer);
}

// The first argument that is not empty is taken as a directory and joined to the file name with a
// slash; the arguments after it are ignored. Without any, the bare name remains.
TEST(IniFileName, FromTheFirstArgumentUnchanged) {
    EXPECT_EQ(IniFileNameFromArgs({}), "TAGLOOMW.INI");
    EXPECT_EQ(IniFileNameFromArgs({"/web"}), "/web/TAGLOOMW.INI");
    EXPECT_EQ(IniFileNameFromArgs({"/web/"}), "/web//TAGLOOMW.INI");  // passed on unchanged
    EXPECT_EQ(IniFileNameFromArgs({"/web", "/x"}), "/web/TAGLOOMW.INI");
    EXPECT_EQ(IniFileNameFromArgs({"", "/x"}), "/x/TAGLOOMW.INI");
    EXPECT_EQ(IniFileNameFromArgs({"my site"}), "my site/TAGLOOMW.INI");  // as the shell gave it
    // Full length: a cut path would name another file.
    std::string deep = "/" + std::string(200, 'd');
    EXPECT_EQ(IniFileNameFromArgs({deep}), deep + "/TAGLOOMW.INI");
}

class StartedWithArgument : public Scenario {
    // Scenario::SetUp makes the virtual call before it starts the program, so the arguments are in
    // force by the time a test body runs.
    std::vector<std::string> Args() override { return {"/srv/web", "/other"}; }
};

TEST_F(StartedWithArgument, SettingsFileLiesInThatDirectory) {
    EXPECT_EQ(State().IniFileName, "/srv/web/TAGLOOMW.INI");
}

TEST_F(Startup, CommandTableMapsTheTwentyThreeIds) {
    std::vector<int> ids;
    for (const Command& c : CommandTable()) {
        ids.push_back(c.Id);
    }
    // Sorting makes the order of the table irrelevant, but the list below must then stand in
    // ascending order of id. Duplicates are not removed, so an id entered twice fails the
    // comparison.
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(
        ids,
        (std::vector<int>{
            kAnchorsButtonId,    kSaveButtonId,           kLoadButtonId,        kAutolinkButtonId,
            kAutoanchorButtonId, kCopyButtonId,           kViewAnchorsButtonId, kHelpButtonId,
            kViewFileButtonId,   kIndentedButtonId,       kPasteButtonId,       kHeadingsButtonId,
            kSwitchToButtonId,   kAnchorHeadingsButtonId, kIndexButtonId,       kAboutButtonId,
            kThesaurusButtonId,  kToHtmlButtonId,         kSortButtonId,        kExtractButtonId,
            kSourceButtonId,     kSetupButtonId,          kDeleteButtonId}));
    // Every id is a button of the main window.
    for (int id : ids) {
        EXPECT_EQ(win::GetClassName(win::GetDlgItem(Main(), id)), "BUTTON") << id;
    }
}

TEST_F(Startup, CommandsWithoutHandleRunAsClicksAndUnknownIdsDoNothing) {
    // The two entries are equal and sorting merges them, which is why the label reads 1
    // afterwards.
    AddAnchors({{"a#1", "one"}, {"a#1", "one"}});
    SendCommand(kSortButtonId);
    EXPECT_EQ(TakeBoxes(), (Boxes{{"Anchor list sorted", "", kNotice}}));
    EXPECT_EQ(Label(kCountLabelId), "1");
    SendCommand(kDeleteButtonId);
    EXPECT_EQ(State().Anchors.Count(), 0u);
    EXPECT_EQ(Label(kCountLabelId), "0");
    // Ids with no command behind them, among them those of controls that are not buttons, up to
    // the largest 16-bit value. The empty box list after the loop also shows that the delete
    // before it reported nothing.
    for (int id : {0, 1, 2, 114, kViewerIconFrameId, kAboutYearId, 130, 65535}) {
        SendCommand(id);
    }
    EXPECT_EQ(TakeBoxes(), Boxes{});
    EXPECT_EQ(Label(kCountLabelId), "0");
    EXPECT_TRUE(win::IsWindow(Main()));
}

TEST_F(Startup, AboutShowsTheYear) {
    std::string year;
    User().Answer({"About TagloomW",
                   [&](win::HWND dlg) {
                       // The year has to be read while the dialog is open, since its window is
                       // gone when Click returns.
                       year = win::GetDlgItemText(dlg, kAboutYearId);
                       EXPECT_FALSE(win::IsWindowEnabled(Main()));  // modal: owner disabled
                       EXPECT_EQ(win::GetParent(dlg), Main());
                   },
                   {},
                   win::IDOK});
    Click(kAboutButtonId);
    EXPECT_EQ(year, "1996");
    EXPECT_TRUE(win::IsWindowEnabled(Main()));
    EXPECT_EQ(win::FindWindow(nullptr, "About TagloomW"), 0u);
    // The system menu's Close ends it too.
    User().Answer({"About TagloomW",
                   [](win::HWND dlg) { win::SendMessage(dlg, win::WM_CLOSE, 0, 0); },
                   {},
                   win::IDOK});
    Click(kAboutButtonId);
    EXPECT_EQ(win::FindWindow(nullptr, "About TagloomW"), 0u);
}

TEST_F(Startup, ClosingWithAnchorsEndsAtOnceWithoutAQuestion) {
    AddAnchors({{"a#1", "one"}});
    // Sent without the Pump that Click would add, so the window must be destroyed and the quit
    // posted within this one message.
    win::SendMessage(Main(), win::WM_CLOSE, 0, 0);
    EXPECT_FALSE(win::IsWindow(Main()));
    EXPECT_TRUE(win::Desktop::Current().QuitPosted());
    EXPECT_EQ(win::Desktop::Current().ExitCode(), 0);
    EXPECT_EQ(TakeBoxes(), Boxes{});
}

TEST(TagloomW, AStartRemovesTheBrowserProfilesOfKilledPrograms) {
    ScratchDir scratch;
    ASSERT_EQ(::setenv("TMPDIR", scratch.Dir().c_str(), 1), 0);
    // The child exits at once and is reaped by waitpid, which leaves a process id that belonged to
    // a real process and is no longer running. Without the wait it would remain as a zombie and
    // its id would still be in use.
    pid_t dead = ::fork();
    if (dead == 0) {
        ::_exit(0);
    }
    ASSERT_GT(dead, 0);
    ::waitpid(dead, nullptr, 0);
    // The process id in the directory name tells whose profile it is. One carries the dead child's
    // id and must go; the other carries this test's own id and must stay.
    std::filesystem::path stale =
        scratch.Dir() / ("tagloom-browser-" + std::to_string(dead) + "-a1");
    std::filesystem::path live =
        scratch.Dir() / ("tagloom-browser-" + std::to_string(::getpid()) + "-b2");
    // The inner directory makes each profile non-empty, so the removal has to be recursive to
    // succeed.
    std::filesystem::create_directories(stale / "Default");
    std::filesystem::create_directories(live / "Default");
    // The program is started by hand because the Scenario fixture would have started it before the
    // two directories existed.
    win::headless::HeadlessDesktop desk;
    Program program;
    ASSERT_TRUE(StartProgram(program, {scratch.Dir().string()}, win::SW_SHOWNORMAL));
    EXPECT_FALSE(std::filesystem::exists(stale));
    EXPECT_TRUE(std::filesystem::exists(live));
    ShutdownProgram(program);
}

TEST(TagloomW, StartsAndEndsOnTheHeadlessDesktop) {
    // The built program runs as a process of its own with nobody to answer it, and must come to an
    // end by itself with exit code 0. Its error output is discarded.
    std::string command = std::string(TAGLOOMW_EXE) + " /tmp 2>/dev/null";
    int status = std::system(command.c_str());
    // The exit status means something only if the process ended normally, so the test stops here
    // otherwise.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(TagloomW, RunsItsLoopWithTheScriptedUser) {
    win::headless::HeadlessDesktop desk;
    std::string seen;
    // Queued before the run, because RunTagloomW does not return until the loop has ended. It has
    // its own program state, so the window is looked up by class name.
    desk.User().Then([&] {
        win::HWND main = win::FindWindow("TagloomWindow", nullptr);
        seen = win::GetWindowText(main);
        win::SendMessage(win::GetDlgItem(main, kDeleteButtonId), win::BM_CLICK, 0, 0);
    });
    EXPECT_EQ(RunTagloomW({}, win::SW_SHOWNORMAL), 0);
    EXPECT_EQ(seen, "TagloomW 1996.6.5");
    // The scripted user closes the windows once the queue is done, so none of this class may be
    // left.
    EXPECT_EQ(win::FindWindow("TagloomWindow", nullptr), 0u);
}

}  // namespace
}  // namespace tagloom::test
