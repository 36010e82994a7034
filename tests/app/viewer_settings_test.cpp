/*
 * Checks how the browser settings are parsed, loaded from the INI file, edited in the Setup dialog
 * and written back. The two ways in differ: loading sees five characters of a number and keeps ids
 * to 16 bits, while the dialog takes the whole typed text and stores it unchanged. The tests
 * therefore compare the live settings after OK with those after a fresh load. A changed pathname
 * has a further effect, since it closes the known browser and resets what the program remembers of
 * it.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <filesystem>

#include "app/viewer_settings.h"
#include "tests/app/scenario.h"
#include "tests/app/test_browser.h"
#include "win/api.h"
#include "win/desktop.h"
#include "win/dialog.h"

namespace tagloom::test {
namespace {

// Fixture whose INI file lies in the test's own config directory and does not exist until PutIni
// or a confirmed Setup creates it.
class ViewerSettingsTest : public Scenario {
  protected:
    std::string IniPath() const { return Dir() + "/config/tagloomw/TAGLOOMW.INI"; }
    void PutIni(const std::string& text) {
        // The directory has to be there before the file is written, as a start without settings
        // does not create it.
        std::filesystem::create_directories(Dir() + "/config/tagloomw");
        Write("config/tagloomw/TAGLOOMW.INI", text);
    }
    // Opens Setup, types into its boxes and presses the button.
    void FillInSetup(std::vector<std::pair<int, std::string>> typed, int press = win::IDOK) {
        // The answer is given before the click because the dialog opens and closes within it.
        // Boxes not listed in typed keep what the dialog put there.
        User().Answer({"Viewer", nullptr, std::move(typed), press});
        Click(kSetupButtonId);
    }
};

// Leading spaces and a sign are accepted, and the sign stands before the $ of a hexadecimal
// number: "-$ff" is -255, but "$-1" is 0. A value outside the signed 32-bit range gives 0 instead
// of wrapping, so "$80000000" is 0 and not INT32_MIN. One bad character spoils the whole text:
// "12x" is 0, not 12.
TEST(SettingNumber, SignsHexadecimalAndEverythingElseGivesZero) {
    struct Case {
        const char* text;
        std::int32_t value;
    };
    const Case cases[] = {
        {"146", 146},
        {"  +146", 146},
        {"-1", -1},
        {"$8001", 32769},
        {"-$ff", -255},
        {"$7fffFFFF", INT32_MAX},
        {"2147483647", INT32_MAX},
        {"-2147483648", INT32_MIN},
        {"2147483648", 0},
        {"$80000000", 0},
        {"12x", 0},
        {"1 2", 0},
        {"$", 0},
        {"-", 0},
        {"", 0},
        {"$-1", 0},
        {"abc", 0},
    };
    for (const Case& c : cases) {
        // The text is added to the message so that a failure names its case.
        EXPECT_EQ(SettingNumber(c.text), c.value) << c.text;
    }
}

TEST_F(ViewerSettingsTest, WithNoFileEverySettingHasItsDefaultAndNothingIsCreated) {
    const ViewerSettings& v = State().Viewer;
    EXPECT_EQ(v.ViewerPathname, "v:\\winsock\\netscape\\netscape.exe");
    EXPECT_EQ(v.ViewerId_Dialog, 146);
    EXPECT_EQ(v.ViewerId_OpenLocation, 32769);
    EXPECT_EQ(v.ViewerCaption_OpenLocationDialog, "Open Location");
    EXPECT_EQ(v.ViewerId_OpenLocationDialogEdit, 112);
    EXPECT_EQ(v.ViewerId_OpenLocationDialogOK, 1);
    EXPECT_EQ(v.ViewerId_Reload, 32782);
    EXPECT_EQ(v.ViewerId_ViewSource, 32789);
    EXPECT_EQ(v.ViewerCaption_ViewSourceDialog, "View Source");
    EXPECT_EQ(v.ViewerId_ViewSourceDialogEdit, 128);
    EXPECT_EQ(v.ViewerId_ViewSourceDialogCancel, 2);
    EXPECT_EQ(v.ViewerTimeout, 5000);
    // Reading defaults must not leave an empty directory or file behind.
    EXPECT_FALSE(std::filesystem::exists(Dir() + "/config"));
}

// Writes the file while the arguments are being made, so it exists before the program starts, and
// passes its directory as the sole argument.
class StartedWithSettings : public Scenario {
    std::vector<std::string> Args() override {
        Write("TAGLOOMW.INI", "[TAGLOOMW]\r\nViewerTimeout=250\r\nViewerPathname=/usr/bin/b\r\n");
        return {Dir()};
    }
};

TEST_F(StartedWithSettings, StartUpReadsTheFileInTheDirectoryNamed) {
    EXPECT_EQ(State().Viewer.ViewerTimeout, 250);
    EXPECT_EQ(State().Viewer.ViewerPathname, "/usr/bin/b");
    // A key missing from the file keeps its default even though the file was read.
    EXPECT_EQ(State().Viewer.ViewerId_Dialog, 146);
}

// The lower-case section name is accepted as well. A key that is present but malformed gives 0,
// not its default: "12x" makes ViewerId_Dialog 0 instead of 146.
TEST_F(ViewerSettingsTest, ValuesFromTheFileAsFiveCharactersAndIdsInSixteenBits) {
    std::string longPath = "/opt/" + std::string(300, 'p') + "/browser";
    PutIni("[tagloomw]\r\nViewerPathname=" + longPath +
           "\r\nViewerId_OpenLocation=$8001\r\nViewerId_Dialog=12x\r\n"
           "ViewerId_Reload=-1\r\nViewerTimeout=100000\r\nViewerId_ViewSource=700000\r\n"
           "ViewerCaption_ViewSourceDialog=" +
           std::string(90, 'c') + "\r\n");
    LoadViewerSettings(State());
    const ViewerSettings& v = State().Viewer;
    EXPECT_EQ(v.ViewerPathname, longPath);  // full length: a cut path names another program
    EXPECT_EQ(v.ViewerId_OpenLocation, 32769);
    EXPECT_EQ(v.ViewerId_Dialog, 0);
    // -1 keeps its low 16 bits, 0xFFFF.
    EXPECT_EQ(v.ViewerId_Reload, 65535);
    EXPECT_EQ(v.ViewerTimeout, 10000);       // only "10000" is seen
    // 70000 - 65536 = 4464.
    EXPECT_EQ(v.ViewerId_ViewSource, 4464);  // "70000", in 16 bits
    // Captions are cut at 80 characters; the pathname above is not.
    EXPECT_EQ(v.ViewerCaption_ViewSourceDialog, std::string(80, 'c'));
    EXPECT_EQ(v.ViewerCaption_OpenLocationDialog, "Open Location");  // missing: the default
}

TEST_F(ViewerSettingsTest, TheDialogHoldsItsTemplateAndShowsTheSettings) {
    const win::DialogTemplate& t = ViewerDialogTemplate();
    EXPECT_EQ(t.Name, "VIEWERDIALOG");
    EXPECT_EQ(t.Caption, "Viewer");
    EXPECT_EQ((std::vector<int>{t.X, t.Y, t.Cx, t.Cy}), (std::vector<int>{14, 17, 242, 209}));
    // Two buttons, then twelve pairs of a label and its edit: 2 + 2 * 12 = 26.
    ASSERT_EQ(t.Items.size(), 26u);
    // Edits in template order with whether they scroll.
    const std::pair<int, bool> edits[] = {
        {kViewerPathnameFieldId, true},      {kViewerDialogIdFieldId, false},
        {kOpenLocationIdFieldId, false},     {kOpenLocationCaptionFieldId, true},
        {kOpenLocationEditIdFieldId, false}, {kOpenLocationOkIdFieldId, false},
        {kReloadIdFieldId, false},           {kViewSourceIdFieldId, false},
        {kViewSourceCaptionFieldId, true},   {kViewSourceEditIdFieldId, false},
        {kViewSourceCancelIdFieldId, false}, {kViewerTimeoutFieldId, false}};
    const char* labels[] = {"Pathname:",
                            "Main dialog id:",
                            "Open Location id:",
                            "Open Location dialog caption:",
                            "Open Location dialog edit id:",
                            "Open Location dialog OK id:",
                            "Reload id:",
                            "View Source id:",
                            "View Source dialog caption:",
                            "View Source dialog edit id:",
                            "View Source dialog Cancel id:",
                            "Timeout (msec.):"};
    for (std::size_t i = 0; i < 12; ++i) {
        // Pair i sits at 2 + 2i and 3 + 2i, so the last one, i = 11, takes items 24 and 25. A new
        // item placed between them would shift the pairs that follow.
        const win::DialogItem& label = t.Items[2 + 2 * i];
        const win::DialogItem& edit = t.Items[3 + 2 * i];
        EXPECT_EQ(label.Text, labels[i]);
        EXPECT_EQ(label.ClassName, "STATIC");
        // The static type is a number in the low style bits, not a flag, so it is masked out and
        // compared as a whole.
        EXPECT_EQ(label.Style & win::SS_TYPEMASK, win::SS_RIGHT) << label.Text;
        EXPECT_EQ(edit.ClassName, "EDIT");
        EXPECT_EQ(edit.Id, edits[i].first);
        EXPECT_EQ((edit.Style & win::ES_AUTOHSCROLL) != 0, edits[i].second) << edit.Id;
        EXPECT_EQ(edit.X, 127);
        // Labels lie two dialog units below the top of their edits.
        EXPECT_EQ(label.Y, edit.Y + 2);
    }
    EXPECT_EQ(t.Items[0].Style & win::BS_TYPEMASK, win::BS_DEFPUSHBUTTON);
    EXPECT_EQ(t.Items[0].Text, "OK");
    EXPECT_EQ(t.Items[1].Text, "Cancel");
    EXPECT_EQ((std::vector<int>{t.Items[1].X, t.Items[1].Y, t.Items[1].Cx, t.Items[1].Cy}),
              (std::vector<int>{154, 189, 33, 14}));

    std::vector<std::string> shown;
    // The callback reads the boxes while the dialog is open, since they are gone once Click
    // returns. Cancel then ends the dialog without storing anything.
    User().Answer({"Viewer",
                   [&](win::HWND dlg) {
                       for (const auto& [id, scrolls] : edits) {
                           shown.push_back(win::GetDlgItemText(dlg, id));
                       }
                       EXPECT_EQ(win::GetParent(dlg), Main());
                   },
                   {},
                   win::IDCANCEL});
    Click(kSetupButtonId);
    EXPECT_EQ(shown, (std::vector<std::string>{"v:\\winsock\\netscape\\netscape.exe", "146",
                                               "32769", "Open Location", "112", "1", "32782",
                                               "32789", "View Source", "128", "2", "5000"}));
    EXPECT_FALSE(std::filesystem::exists(IniPath()));  // Cancel writes nothing
}

// OK writes these keys even if nothing was changed. ViewerPathname is not among them, because it
// is written only when it differs, and ViewerId_Reload comes last.
TEST_F(ViewerSettingsTest, ConfirmingWithoutChangesWritesTheElevenKeysInOrder) {
    FillInSetup({});
    EXPECT_EQ(Read(IniPath()),
              "[TAGLOOMW]\r\nViewerId_Dialog=146\r\nViewerId_OpenLocation=32769\r\n"
              "ViewerCaption_OpenLocationDialog=Open Location\r\n"
              "ViewerId_OpenLocationDialogEdit=112\r\nViewerId_OpenLocationDialogOK=1\r\n"
              "ViewerId_ViewSource=32789\r\nViewerCaption_ViewSourceDialog=View Source\r\n"
              "ViewerId_ViewSourceDialogEdit=128\r\nViewerId_ViewSourceDialogCancel=2\r\n"
              "ViewerTimeout=5000\r\nViewerId_Reload=32782\r\n");
    EXPECT_EQ(TakeBoxes(), Boxes{});
}

// Text goes to the file as typed, valid or not, while the number in use is parsed from the full
// text. So "700000" is 0 at first, being too large for an id, but becomes 4464 when the file is
// loaded and only "70000" is seen. The timeout has no 16-bit limit and stays 100000 until then.
TEST_F(ViewerSettingsTest, TypedValuesAreUsedAtOnceAndStoredAsTyped) {
    FillInSetup({{kViewerTimeoutFieldId, "100000"},
                 {kOpenLocationIdFieldId, "abc"},
                 {kOpenLocationCaptionFieldId, "Go To"},
                 {kReloadIdFieldId, "700000"}});
    // A reference to the live settings, so the checks after LoadViewerSettings see the newly
    // loaded values.
    const ViewerSettings& v = State().Viewer;
    EXPECT_EQ(v.ViewerTimeout, 100000);
    EXPECT_EQ(v.ViewerId_OpenLocation, 0);
    EXPECT_EQ(v.ViewerCaption_OpenLocationDialog, "Go To");
    EXPECT_EQ(v.ViewerId_Reload, 0);  // above 65535
    std::string ini = Read(IniPath());
    EXPECT_NE(ini.find("ViewerTimeout=100000\r\n"), std::string::npos);
    EXPECT_NE(ini.find("ViewerId_OpenLocation=abc\r\n"), std::string::npos);
    EXPECT_NE(ini.find("ViewerId_Reload=700000\r\n"), std::string::npos);
    // The next start sees five characters of each.
    LoadViewerSettings(State());
    EXPECT_EQ(v.ViewerTimeout, 10000);
    EXPECT_EQ(v.ViewerId_OpenLocation, 0);
    EXPECT_EQ(v.ViewerId_Reload, 4464);  // "70000", in 16 bits
}

TEST_F(ViewerSettingsTest, ANewPathnameClosesTheRunningBrowserAndForgetsIt) {
    TestBrowser browser;
    // The window is set by hand, because the default pathname in the settings does not name this
    // browser.
    State().ViewerWindow = browser.MakeWindow();
    State().LastUrl = "/web/a.htm";
    // Differs from the default only in letter case, which is enough to count as a new browser
    // here, although window matching ignores case.
    std::string upper = "V:\\WINSOCK\\NETSCAPE\\NETSCAPE.EXE";  // letter case alone counts
    FillInSetup({{kViewerPathnameFieldId, upper}});
    EXPECT_FALSE(win::IsWindow(browser.Window()));  // WM_CLOSE was posted to it
    EXPECT_EQ(State().ViewerWindow, 0u);
    EXPECT_EQ(State().LastUrl, "");
    EXPECT_EQ(State().Viewer.ViewerPathname, upper);
    // The pathname is now written, and as the first key of the section.
    EXPECT_NE(Read(IniPath()).find("[TAGLOOMW]\r\nViewerPathname=" + upper + "\r\n"),
              std::string::npos);
    LoadViewerSettings(State());
    EXPECT_EQ(State().Viewer.ViewerPathname, upper);
}

TEST_F(ViewerSettingsTest, AnUnwritableFileIsReportedAndTheSettingsStillChange) {
    // A directory cannot be created under /proc, so the write fails whatever rights the test runs
    // with.
    State().IniFileName = "/proc/no/such/dir/TAGLOOMW.INI";
    // The new values must hold for the running program even though they could not be saved, and
    // the failure is reported in one box, not one per key.
    FillInSetup({{kViewerTimeoutFieldId, "250"}, {kViewerPathnameFieldId, "/usr/bin/browser"}});
    EXPECT_EQ(State().Viewer.ViewerTimeout, 250);
    EXPECT_EQ(State().Viewer.ViewerPathname, "/usr/bin/browser");
    EXPECT_EQ(
        TakeBoxes(),
        (Boxes{{"Error in writing settings file:", "/proc/no/such/dir/TAGLOOMW.INI", kStop}}));
}

}  // namespace
}  // namespace tagloom::test
