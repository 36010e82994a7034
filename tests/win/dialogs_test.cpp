/*
 * Drives the window layer's dialogs on a headless desktop: templates, input boxes, message boxes,
 * modal loops, keyboard handling and file dialogs. A test first queues answers through
 * desk_.User(), then calls the blocking dialog function, which uses up those answers in place of a
 * person. The fixture collects the desktop's complaints in failures_, so a test can either demand
 * that there are none or check their wording. Answers have to be queued before the call that needs
 * them, because an unanswered dialog is reported and cancelled. The name and mask rules are also
 * checked directly, without opening a dialog.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/scratch.h"
#include "win/api.h"
#include "win/common_dialogs.h"
#include "win/desktop.h"
#include "win/dialog.h"
#include "win/headless/headless.h"

namespace win {
namespace {

// One row for ResolveDialogEntry: what is typed, the mask in force, and the kind and full path
// expected from them.
struct EntryCase {
    const char* entry;
    const char* mask;
    DialogEntry::Kind kind;
    std::string path;
};

// Gives each test its own desktop and its own scratch directory, which is also where the file
// dialogs start.
class Dialogs : public ::testing::Test {
  protected:
    void SetUp() override {
        // Complaints are stored instead of failing the test at once, because some tests provoke
        // them on purpose. A test that expects none has to check failures_ itself.
        desk_.User().OnFailure([this](const std::string& m) { failures_.push_back(m); });
        desk_.Front().SetDialogDirectory(dir_);
    }
    void Touch(const std::string& name) { std::ofstream(dir_ + "/" + name) << "x"; }
    // Taking the array by reference lets N be deduced, so a table can grow without a separate
    // count. The typed entry is printed on a mismatch to identify the row.
    template <std::size_t N>
    void ExpectResolved(const EntryCase (&cases)[N]) {
        for (const EntryCase& c : cases) {
            DialogEntry e = ResolveDialogEntry(c.entry, c.mask, dir_);
            EXPECT_EQ(e.What, c.kind) << c.entry;
            EXPECT_EQ(e.Path, c.path) << c.entry;
        }
    }
    headless::HeadlessDesktop desk_;
    std::vector<std::string> failures_;
    tagloom::test::ScratchDir scratch_;
    // Initialised from scratch_, so it must stay declared after it: members are initialised in
    // order of declaration.
    std::string dir_ = scratch_.Dir().string();
};

TEST_F(Dialogs, TemplateInDialogUnitsAndTemplateOrder) {
    // Positions and sizes are in dialog units, a quarter of the base width across and an eighth of
    // the base height down. With base units of 8 by 16, the 100 by 50 given here becomes 100*8/4 =
    // 200 by 50*16/8 = 100 pixels.
    DialogTemplate t{"T",
                     "Caption",
                     WS_POPUP | WS_CAPTION | WS_VISIBLE,
                     10,
                     20,
                     100,
                     50,
                     "System",
                     10,
                     "",
                     {
                         StaticText(-1, "Label", 4, 8, 40, 8),
                         EditBox(5, 50, 8, 40, 12),
                         PushButton(IDOK, "OK", 4, 30, 24, 14, BS_DEFPUSHBUTTON | WS_TABSTOP),
                     }};
    std::vector<UINT> seen;
    HWND dlg = CreateDialog(0, t, 0, [&](HWND d, UINT msg, WPARAM, LPARAM) {
        if (msg == WM_INITDIALOG) {
            // Pushes 1 if the edit box can already be found and 0 if not. Comparing with a vector
            // of exactly one 1 also shows that WM_INITDIALOG arrived just once.
            seen.push_back(GetDlgItem(d, 5) != 0);  // controls exist before set-up
        }
        return false;
    });
    ASSERT_NE(dlg, 0u);
    EXPECT_EQ(seen, (std::vector<UINT>{1}));
    EXPECT_TRUE(IsWindowVisible(dlg));
    RECT client, frame;
    GetClientRect(dlg, &client);
    GetWindowRect(dlg, &frame);
    EXPECT_EQ(client, (RECT{0, 0, 200, 100}));  // base units 8 by 16: two pixels a unit
    // The template's position is that of the client area, not of the frame. Left is 10 units or 20
    // pixels, and the frame starts one border pixel before it; top is 20 units or 40 pixels, and
    // the caption lies above it.
    EXPECT_EQ(frame.left + 1, 20);
    EXPECT_EQ(frame.top + GetSystemMetrics(SM_CYCAPTION), 40);
    // Walking the children from GW_CHILD with GW_HWNDNEXT must follow the order of the template,
    // since tab order and mnemonics depend on it.
    HWND label = GetWindow(dlg, GW_CHILD);
    EXPECT_EQ(GetWindowText(label), "Label");
    HWND edit = GetWindow(label, GW_HWNDNEXT);
    EXPECT_EQ(edit, GetDlgItem(dlg, 5));
    EXPECT_EQ(GetFocus(), edit);  // the first control with a tab stop
    RECT r;
    GetWindowRect(edit, &r);
    // Taking off the frame's left edge and its one border pixel leaves the offset within the
    // client area: 50 units are 100 pixels. The width of 40 units is likewise 80 pixels and the
    // height of 12 units is 24.
    EXPECT_EQ(r.left - frame.left - 1, 100);
    EXPECT_EQ(r.Width(), 80);
    EXPECT_EQ(r.Height(), 24);
}

TEST_F(Dialogs, InputBoxAnsweredAsAPersonTypes) {
    desk_.User().Enter("12", "Number of header levels:");  // the field takes one character
    EXPECT_EQ(InputBox(0, "Number of header levels:", "", "1", 1), "1");
    // Confirming an emptied field gives an empty string, while cancelling gives nullopt. Callers
    // can tell the two apart, so the results must not be merged.
    desk_.User().Enter("");
    EXPECT_EQ(InputBox(0, "T", "P", "abc", 10), "");
    desk_.User().CancelInput();
    EXPECT_EQ(InputBox(0, "T", "P", "abc", 10), std::nullopt);
    std::string prompt, initial;
    // The function in the answer runs while the dialog is open, the only time its controls can be
    // read. Nothing is typed before IDOK, so the proposed text comes back unchanged.
    desk_.User().Answer({"Extract",
                         [&](HWND d) {
                             prompt = GetDlgItemText(d, kInputPromptId);
                             initial = GetDlgItemText(d, kInputEditId);
                         },
                         {},
                         IDOK});
    EXPECT_EQ(InputBox(0, "Extract", "As from", "x.htm", 79), "x.htm");
    EXPECT_EQ(prompt, "As from");
    EXPECT_EQ(initial, "x.htm");
    EXPECT_TRUE(failures_.empty());
}

TEST_F(Dialogs, UnexpectedDialogsFailClearlyAndAreCancelled) {
    // Nothing is queued, so the dialog is reported and cancelled instead of waiting for input that
    // will not come.
    EXPECT_EQ(InputBox(0, "Surprise", "", "", 5), std::nullopt);
    // An answer that names another caption is used up by the dialog that does appear. That is why
    // the list of unused answers further down holds only the file name.
    desk_.User().Enter("x", "Expected");
    EXPECT_EQ(InputBox(0, "Other", "", "", 5), std::nullopt);
    OPENFILENAME ofn{0, "File Open", "*.HTM"};
    EXPECT_FALSE(GetOpenFileName(ofn));
    // A Yes/No box has no Cancel button, so an unexpected question is answered with IDNO.
    EXPECT_EQ(MessageBox(0, "body", "Go on?", MB_YESNO | MB_ICONQUESTION), IDNO);
    ASSERT_EQ(failures_.size(), 4u);
    EXPECT_NE(failures_[0].find("unexpected dialog \"Surprise\""), std::string::npos);
    EXPECT_NE(failures_[1].find("expected the dialog \"Expected\" but \"Other\""),
              std::string::npos);
    EXPECT_NE(failures_[2].find("unexpected file dialog \"File Open\" offering \"*.HTM\""),
              std::string::npos);
    EXPECT_NE(failures_[3].find("unexpected question \"Go on?\""), std::string::npos);
    // Queued but not yet asked for, the answer shows up in Unused(). The next call then takes it
    // and completes "x" to "x.htm" from the mask *.HTM.
    desk_.User().ChooseFile("x");
    EXPECT_EQ(desk_.User().Unused(), (std::vector<std::string>{"file dialog answer \"x\""}));
    EXPECT_TRUE(GetOpenFileName(ofn));
    EXPECT_EQ(ofn.lpstrFile, dir_ + "/x.htm");
}

TEST_F(Dialogs, MessageBoxesAreRecordedWithIconButtonsAndOwner) {
    HWND owner =
        CreateWindowEx(0, kDialogClass, "main", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, 0, 0, 0);
    EXPECT_EQ(MessageBox(owner, "c:/x", "Error in creating file:", MB_OK | MB_ICONSTOP), IDOK);
    // Only the question needs a queued answer; the boxes with a lone OK button are answered
    // without one and leave no failure behind.
    desk_.User().AnswerQuestion(IDYES);
    EXPECT_EQ(MessageBox(0, "v", "Try again?", MB_YESNO | MB_ICONQUESTION), IDYES);
    MessageBox(12345, "", "stale owner", MB_OK);  // a stale owner counts as none
    const auto& boxes = desk_.User().Boxes();
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0].Caption, "Error in creating file:");
    EXPECT_EQ(boxes[0].Body, "c:/x");
    // Icon() and Buttons() each pick their own part out of the combined type flags, so the two can
    // be compared separately.
    EXPECT_EQ(boxes[0].Icon(), MB_ICONSTOP);
    EXPECT_EQ(boxes[0].Buttons(), MB_OK);
    EXPECT_EQ(boxes[0].Owner, owner);
    EXPECT_EQ(boxes[1].Icon(), MB_ICONQUESTION);
    EXPECT_EQ(boxes[1].Buttons(), MB_YESNO);
    EXPECT_EQ(boxes[2].Owner, 0u);
    EXPECT_TRUE(failures_.empty());
}

// The dialog's keyboard, as any front end passes the person's keys to it.
TEST_F(Dialogs, KeyboardPressesButtonsAndMovesTheFocusByMnemonics) {
    // kStillOpen belongs to no control. Each scripted answer sends it as the last command, so a
    // dialog that the keys left open ends with 99, and one that they closed ends with the id of
    // the button pressed.
    constexpr int kName = 5, kNotes = 6, kLimit = 7, kSave = 10, kFind = 11, kLoad = 13, kGone = 14,
                  kStillOpen = 99;
    DialogTemplate t{"Keys",
                     "Keys",
                     WS_POPUP | WS_CAPTION,
                     0,
                     0,
                     200,
                     120,
                     "System",
                     10,
                     "",
                     {
                         StaticText(-1, "&Name:", 4, 4, 40, 8),
                         EditBox(kName, 50, 4, 100, 12),
                         EditBox(kNotes, 50, 20, 100, 30, ES_MULTILINE | WS_TABSTOP),
                         StaticText(-1, "&Limit:", 4, 54, 40, 8),
                         EditBox(kLimit, 50, 54, 40, 12),
                         PushButton(kSave, "&Save", 4, 70, 40, 14),
                         PushButton(kFind, "&Find", 50, 70, 40, 14),
                         PushButton(kLoad, "&Load", 96, 70, 40, 14),
                         PushButton(kGone, "&Gone", 4, 90, 40, 14, WS_DISABLED),
                         PushButton(IDOK, "OK", 50, 90, 40, 14, BS_DEFPUSHBUTTON | WS_TABSTOP),
                         PushButton(IDCANCEL, "Cancel", 96, 90, 40, 14),
                     }};
    // Alt with a letter arrives as WM_SYSCHAR and a letter alone as WM_CHAR. The dialog treats
    // them differently when the focus is in an edit box, where a plain letter is text.
    auto alt = [](char c) { return MSG{0, WM_SYSCHAR, static_cast<WPARAM>(c), 0}; };
    auto typed = [](char c) { return MSG{0, WM_CHAR, static_cast<WPARAM>(c), 0}; };
    MSG enter{0, WM_KEYDOWN, VK_RETURN, 0}, escape{0, WM_KEYDOWN, VK_ESCAPE, 0};
    struct Case {
        const char* What;
        int StartFocus;
        std::vector<MSG> Keys;
        int Result;  // kStillOpen: the keys ended nothing
        int Focus;   // where the focus is then (kStillOpen only)
        // False where the key belongs to the control and not to the dialog. The desktop reports
        // such a key as a failure, which is how the loop below detects it.
        bool Taken = true;
    };
    // L is shared by the label "&Limit:" and the button "&Load". From kName the first Alt+L
    // reaches the label and so focuses kLimit, the control after it; the second goes on to kLoad
    // and only focuses it. A letter that belongs to one enabled button presses that button at
    // once.
    const Case cases[] = {
        {"Enter in an edit is the default button", kName, {enter}, IDOK, 0},
        {"Enter on a button presses it", kFind, {enter}, kFind, 0},
        {"Enter in a multi-line edit is the edit's", kNotes, {enter}, kStillOpen, kNotes, false},
        {"Escape is Cancel", kName, {escape}, IDCANCEL, 0},
        {"Alt and a button's letter press it", kName, {alt('s')}, kSave, 0},
        {"a letter alone outside an edit, case aside", kFind, {typed('S')}, kSave, 0},
        {"a letter alone in an edit is text", kName, {typed('s')}, kStillOpen, kName, false},
        {"a label's letter moves to the control after it", kSave, {alt('n')}, kStillOpen, kName},
        {"a shared letter moves to the next of them", kName, {alt('l')}, kStillOpen, kLimit},
        {"and on, pressing nothing", kName, {alt('l'), alt('l')}, kStillOpen, kLoad},
        {"a disabled button's letter does nothing", kName, {alt('g')}, kStillOpen, kName},
        {"Alt and a letter nobody has is swallowed", kName, {alt('x')}, kStillOpen, kName},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        // Each case judges failures_ on its own, so complaints from the case before must go first.
        failures_.clear();
        int focus = 0;
        // Without a caption the answer fits whatever dialog opens. The function places the focus
        // before the keys are played, and kStillOpen follows them.
        desk_.User().Answer({std::nullopt,
                             [&](HWND d) { SetFocus(GetDlgItem(d, c.StartFocus)); },
                             {},
                             kStillOpen,
                             c.Keys});
        int result = DialogBox(0, t, 0, [&](HWND d, UINT m, WPARAM w, LPARAM) {
            if (m == WM_COMMAND) {
                // The focus has to be read before EndDialog, while the dialog and its controls
                // still exist. It is compared only for cases that stay open, since a pressed
                // button already shows in the result.
                focus = static_cast<int>(GetWindowWord(GetFocus(), GWW_ID));
                EndDialog(d, LOWORD(w));
                return true;
            }
            return false;
        });
        EXPECT_EQ(result, c.Result);
        if (c.Result == kStillOpen) {
            EXPECT_EQ(focus, c.Focus);
        }
        EXPECT_EQ(failures_.empty(), c.Taken);
    }
}

TEST_F(Dialogs, ModalDialogDisablesItsOwnerAndReturnsTheResult) {
    HWND owner =
        CreateWindowEx(0, kDialogClass, "main", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, 0, 0, 0);
    bool ownerEnabled = true;
    // The owner's state is sampled from inside the dialog, because it is enabled again by the time
    // DialogBox returns. The command 77 comes back as the result through EndDialog.
    desk_.User().Answer(
        {std::nullopt, [&](HWND) { ownerEnabled = IsWindowEnabled(owner); }, {}, 77});
    int result = DialogBox(0, InputDialogTemplate(), owner, [](HWND d, UINT m, WPARAM w, LPARAM) {
        if (m == WM_COMMAND) {
            EndDialog(d, LOWORD(w));
            return true;
        }
        return false;
    });
    EXPECT_EQ(result, 77);
    EXPECT_FALSE(ownerEnabled);
    EXPECT_TRUE(IsWindowEnabled(owner));
    // A dialog whose procedure never ends it is reported and cancelled.
    desk_.User().Answer({std::nullopt, nullptr, {}, IDOK});
    EXPECT_EQ(DialogBox(0, InputDialogTemplate(), owner,
                        [](HWND, UINT, WPARAM, LPARAM) { return false; }),
              IDCANCEL);
    ASSERT_EQ(failures_.size(), 1u);
    EXPECT_NE(failures_[0].find("stayed open"), std::string::npos);
}

TEST_F(Dialogs, FileDialogEntriesResolveToFullPathsSpelledAsTyped) {
    // README must exist: only then is a name without an extension kept as typed instead of
    // becoming README.htm.
    Touch("README");
    std::filesystem::create_directory(dir_ + "/Sub");
    // An entry without an extension takes the mask's in lower case, so "list" under index.ANC
    // becomes list.anc. An entry that has its own keeps it, even if the mask names another.
    // Relative entries are joined to the directory and tidied, so "Sub/../a.txt" gives a.txt and
    // "Sub/" loses its slash.
    const EntryCase cases[] = {
        {"Index.HTM", "*.HTM", DialogEntry::Kind::File, dir_ + "/Index.HTM"},  // never lower-cased
        {"index", "*.HTM", DialogEntry::Kind::File, dir_ + "/index.htm"},      // mask's ext, lower
        {"list", "index.ANC", DialogEntry::Kind::File, dir_ + "/list.anc"},
        {"notes", "*.*", DialogEntry::Kind::File, dir_ + "/notes"},      // a wildcard adds nothing
        {"README", "*.HTM", DialogEntry::Kind::File, dir_ + "/README"},  // exists as typed
        {"/abs/Page.Html", "*.HTM", DialogEntry::Kind::File, "/abs/Page.Html"},
        {"Sub/../a.txt", "*.*", DialogEntry::Kind::File, dir_ + "/a.txt"},
        {"Sub", "*.HTM", DialogEntry::Kind::Directory, dir_ + "/Sub"},
        {"Sub/", "*.HTM", DialogEntry::Kind::Directory, dir_ + "/Sub"},
        {"*.txt", "*.HTM", DialogEntry::Kind::Mask, dir_ + "/*.txt"},
        {"x.y.z", "*.HTM", DialogEntry::Kind::File, dir_ + "/x.y.z"},
    };
    ExpectResolved(cases);
}

// A name that is not there stands for the one file whose name differs from it only in
// letter case, typed or proposed alike.
TEST_F(Dialogs, NamesThatDifferOnlyInCaseStandForTheOneFileThere) {
    Touch("faqlist.htm");
    Touch("README");
    Touch("Notes.TXT");
    // Two files that differ only in case make the match ambiguous. This needs a case-sensitive
    // file system; elsewhere the second Touch would reopen the first file.
    Touch("twice.htm");
    Touch("TWICE.htm");
    std::filesystem::create_directory(dir_ + "/Site");
    // The typed name is looked up first and the completed one after it. "readme" finds README at
    // once, while "FAQLIST" finds nothing, becomes FAQLIST.htm and then finds faqlist.htm. Only
    // the last component is matched this way, so the directory in "SITE/page.htm" keeps its
    // spelling.
    const EntryCase cases[] = {
        {"faqlist.HTM", "faqlist.HTM", DialogEntry::Kind::File, dir_ + "/faqlist.htm"},
        {"FAQLIST", "*.HTM", DialogEntry::Kind::File, dir_ + "/faqlist.htm"},  // after .htm
        {"readme", "*.HTM", DialogEntry::Kind::File, dir_ + "/README"},  // before the mask's
        {"notes.txt", "*.*", DialogEntry::Kind::File, dir_ + "/Notes.TXT"},
        {"twice.HTM", "*.HTM", DialogEntry::Kind::File, dir_ + "/twice.HTM"},  // two: as typed
        {"new.htm", "*.HTM", DialogEntry::Kind::File, dir_ + "/new.htm"},
        {"site", "*.HTM", DialogEntry::Kind::Directory, dir_ + "/Site"},
        {"SITE/page.htm", "*.HTM", DialogEntry::Kind::File, dir_ + "/SITE/page.htm"},  // last only
        {"FAQ*.htm", "*.HTM", DialogEntry::Kind::Mask, dir_ + "/FAQ*.htm"},
    };
    ExpectResolved(cases);
    // A bare name comes back bare, with the spelling found on disk. A mask, an ambiguous name or
    // one with no match is returned unchanged, and a full path is looked up where it points, not
    // in the directory given.
    EXPECT_EQ(ProposedName("faqlist.HTM", dir_), "faqlist.htm");
    EXPECT_EQ(ProposedName("twice.HTM", dir_), "twice.HTM");
    EXPECT_EQ(ProposedName("*.HTM", dir_), "*.HTM");
    EXPECT_EQ(ProposedName("other.HTM", dir_), "other.HTM");
    EXPECT_EQ(ProposedName("readme", dir_), "README");
    EXPECT_EQ(ProposedName(dir_ + "/FaqList.htm", "/elsewhere"), dir_ + "/faqlist.htm");

    // Accepts the name the dialog proposes without typing anything, so the corrected spelling must
    // come from the proposal itself.
    desk_.User().AcceptProposal();
    OPENFILENAME ofn{0, "File Open", "faqlist.HTM"};
    ASSERT_TRUE(GetOpenFileName(ofn));
    EXPECT_EQ(ofn.lpstrFile, dir_ + "/faqlist.htm");
}

// A save dialog asks before it replaces a regular file; No goes back to the dialog.
TEST_F(Dialogs, SaveDialogsAskBeforeTheyReplaceAFile) {
    Touch("old.htm");
    std::filesystem::create_directory(dir_ + "/sub");
    struct Case {
        const char* what;
        FileDialogKind kind;
        std::vector<std::string> entries;  // typed one after the other
        std::vector<int> answers;          // to the questions, in order
        std::optional<std::string> chosen;
        std::size_t questions;
    } cases[] = {
        {"a new file: no question", FileDialogKind::Save, {"new.htm"}, {}, dir_ + "/new.htm", 0},
        {"Yes replaces", FileDialogKind::Save, {"old.htm"}, {IDYES}, dir_ + "/old.htm", 1},
        {"No goes back", FileDialogKind::Save, {"old.htm", "new.htm"}, {IDNO}, dir_ + "/new.htm", 1},
        {"No, then Cancel", FileDialogKind::Save, {"old.htm", ""}, {IDNO}, std::nullopt, 1},
        {"in other letter case", FileDialogKind::Save, {"OLD"}, {IDYES}, dir_ + "/old.htm", 1},
        {"a directory browses", FileDialogKind::Save, {"sub", "x"}, {}, dir_ + "/sub/x.htm", 0},
        {"a device is no file", FileDialogKind::Save, {"/dev/null"}, {}, "/dev/null", 0},
        {"open dialogs never ask", FileDialogKind::Open, {"old.htm"}, {}, dir_ + "/old.htm", 0},
    };
    for (const Case& c : cases) {
        // A choice moves the directory in which the next dialog starts, as the case that browses
        // into "sub" does. Setting it back keeps the cases independent of their order.
        desk_.Front().SetDialogDirectory(dir_);
        for (const std::string& entry : c.entries) {
            // An empty string in the table stands for pressing Cancel, not for an empty file name.
            if (entry.empty()) {
                desk_.User().CancelFile();
            } else {
                desk_.User().ChooseFile(entry);
            }
        }
        for (int answer : c.answers) {
            desk_.User().AnswerQuestion(answer);
        }
        // The boxes of earlier cases would otherwise be counted among this case's questions.
        desk_.User().ClearBoxes();
        OPENFILENAME ofn{0, c.kind == FileDialogKind::Save ? "File Save As" : "File Open",
                         "*.HTM"};
        bool chosen = c.kind == FileDialogKind::Save ? GetSaveFileName(ofn) : GetOpenFileName(ofn);
        EXPECT_EQ(chosen ? std::optional<std::string>(ofn.lpstrFile) : std::nullopt, c.chosen)
            << c.what;
        // An assertion that stops the test, because the first box is read just below and must
        // exist.
        ASSERT_EQ(desk_.User().Boxes().size(), c.questions) << c.what;
        if (c.questions > 0) {
            const headless::RecordedBox& box = desk_.User().Boxes()[0];
            EXPECT_EQ(box.Caption, "Replace existing file?") << c.what;
            EXPECT_EQ(box.Body, dir_ + "/old.htm") << c.what;
            EXPECT_EQ(box.Type, MB_YESNO | MB_ICONQUESTION) << c.what;
        }
        // A leftover answer would be taken by the next case's dialog, so each script must be used
        // up completely.
        EXPECT_TRUE(desk_.User().Unused().empty()) << c.what;
    }
    EXPECT_TRUE(failures_.empty());
}

TEST(Masks, ExtensionsMatchWithoutCaseAndLonger) {
    struct Case {
        const char* mask;
        const char* name;
        bool offered;
    } cases[] = {
        {"*.*", "anything", true},
        {"*.*", "a.b", true},
        {"*.HTM", "index.htm", true},
        {"*.HTM", "index.html", true},
        {"*.HTM", "INDEX.HTM", true},
        {"*.HTM", "index.txt", false},
        {"*.HTM", "index", false},
        {"*.HTM", "index.ht", false},
        {"*.ANC", "list.anc", true},
        {"index.ANC", "index.anc", true},
        {"index.ANC", "Index.anc", false},  // names are case-sensitive
        {"*.T?T", "a.txt", true},
        {"*", "a.b", true},
        {"/some/dir/*.HTM", "a.HTML", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MaskMatches(c.mask, c.name), c.offered) << c.mask << " " << c.name;
    }
    EXPECT_EQ(MaskExtension("*.HTM"), "HTM");
    EXPECT_EQ(MaskExtension("*"), "");
    // The dot in the directory a.b must not be taken for the start of an extension; only the last
    // component counts.
    EXPECT_EQ(MaskExtension("/a.b/name.ANC"), "ANC");
}

TEST_F(Dialogs, HeadlessFileDialogBrowsesIntoDirectoriesAndRemembersWhereItWas) {
    std::filesystem::create_directory(dir_ + "/site");
    // A directory does not end the dialog, so this answer and the next both go to the single
    // GetSaveFileName call below. The count of two recorded dialogs confirms it.
    desk_.User().ChooseFile("site");  // browse there
    desk_.User().ChooseFile("page");
    OPENFILENAME ofn{0, "File Save As", "*.HTM"};
    ASSERT_TRUE(GetSaveFileName(ofn));
    EXPECT_EQ(ofn.lpstrFile, dir_ + "/site/page.htm");
    desk_.User().ChooseFile("other.anc");
    OPENFILENAME next{0, "File Open", "page.ANC"};
    ASSERT_TRUE(GetOpenFileName(next));
    EXPECT_EQ(next.lpstrFile, dir_ + "/site/other.anc");  // starts where the last choice was
    ASSERT_EQ(desk_.User().FileDialogs().size(), 2u);
    EXPECT_EQ(desk_.User().FileDialogs()[0].Kind, FileDialogKind::Save);
    EXPECT_EQ(desk_.User().FileDialogs()[0].Caption, "File Save As");
    EXPECT_EQ(desk_.User().FileDialogs()[1].InitialName, "page.ANC");
    // A scripted cancel returns false like an unexpected dialog does, but leaves no failure
    // behind.
    desk_.User().CancelFile();
    EXPECT_FALSE(GetOpenFileName(next));
    EXPECT_TRUE(failures_.empty());
}

}  // namespace
}  // namespace win
