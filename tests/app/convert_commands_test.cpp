/*
 * Runs the outline, index and thesaurus conversions from button click to written page. A test
 * first queues the answers for the open, save and option dialogs, then clicks; the dialogs open
 * during the click and take the answers in the order they were queued. Afterwards it checks the
 * boxes, the page and the options kept in State(). The outline and index commands share one head
 * level count, while the thesaurus command has no option dialog and says nothing on success.
 */
#include <filesystem>

#include "app/convert_commands.h"
#include "tests/app/scenario.h"
#include "tests/support/examples.h"
#include "win/api.h"
#include "win/desktop.h"
#include "win/dialog.h"

namespace tagloom::test {
namespace {

const std::string kOutline = Example("outline.txt");
const std::string kIndex = Example("index.idx");
const std::string kThesaurus = Example("thesaurus.lines");
const std::string kThesaurusPage = Example("thesaurus.expected.htm");

// The fields of an option dialog as it opens.
using Fields = std::vector<std::pair<int, std::string>>;
// Builds the check that Answer runs inside the open dialog. The fields are captured by value
// because the list passed in is gone by the time the dialog opens. A mismatch does not stop the
// loop, so one run reports each wrong field.
std::function<void(win::HWND)> Expect(Fields fields) {
    return [fields](win::HWND dlg) {
        for (const auto& [id, text] : fields) {
            EXPECT_EQ(win::GetDlgItemText(dlg, id), text) << "field " << id;
        }
    };
}

class ConvertCommands : public Scenario {
  protected:
    // The source chosen in the open dialog and the output typed in the save dialog.
    void Choose(const std::string& sourceName, const std::string& source,
                const std::string& output) {
        // The open dialog comes first in these commands, so its answer must be queued first. A
        // bare output name such as fruit.htm ends up in the scratch directory, which is why the
        // tests look for it with PathOf.
        User().ChooseFile(Write(sourceName, source));
        User().ChooseFile(output);
    }
    // A name in the scratch directory whose writes fail as on a full disk.
    std::string FullDisk() {
        // Opening /dev/full works but writing to it fails for lack of space, so this reaches the
        // write error and not the create error. create_symlink throws if the link is already
        // there, so a test calls this once and reuses the path.
        std::filesystem::create_symlink("/dev/full", PathOf("full.htm"));
        return PathOf("full.htm");
    }
};

TEST_F(ConvertCommands, OutlineWorkedExamples) {
    Choose("fruit.txt", kOutline, "fruit.htm");
    // An answer holds the caption, a check run before anything is typed, the texts to type, and a
    // closing button that is OK when left out.
    User().Answer({"Options",
                   Expect({{kLinkTextFieldId, ""}, {kHeadLevelsFieldId, "0"}}),
                   {{kLinkTextFieldId, "see also"}, {kHeadLevelsFieldId, "1"}}});
    Click(kIndentedButtonId);
    EXPECT_EQ(TakeBoxes(), (Boxes{{"File converted", PathOf("fruit.htm"), kNotice}}));
    EXPECT_EQ(Read(PathOf("fruit.htm")), Example("outline.expected.htm"));
    EXPECT_EQ(State().Options.LinkText, "see also");
    EXPECT_EQ(State().Options.HeadLevels, 1);
    EXPECT_EQ(Label(kStatusLabelId), PathOf("fruit.htm"));
    // The dialogs are recorded in the order they opened: entry 0 is the open dialog and entry 1
    // the save dialog. The size is asserted because the lines below index into the list.
    ASSERT_EQ(User().FileDialogs().size(), 2u);
    EXPECT_EQ(User().FileDialogs()[0].Caption, "File Open");
    EXPECT_EQ(User().FileDialogs()[0].InitialName, "*.*");
    EXPECT_EQ(User().FileDialogs()[1].Caption, "File Save As");
    // The proposal joins the base name of the input to the command's own extension, so fruit.txt
    // gives fruit.HTM.
    EXPECT_EQ(User().FileDialogs()[1].InitialName, "fruit.HTM");

    // The dialog shows what the last one stored; 0 head levels again.
    Choose("fruit.txt", kOutline, "flat.htm");
    // Just the head levels are typed here. The link text stays see also from the first run, and
    // the nested page is made with it.
    User().Answer({"Options",
                   Expect({{kLinkTextFieldId, "see also"}, {kHeadLevelsFieldId, "1"}}),
                   {{kHeadLevelsFieldId, "0"}}});
    Click(kIndentedButtonId);
    EXPECT_EQ(TakeBoxes(), (Boxes{{"File converted", PathOf("flat.htm"), kNotice}}));
    EXPECT_EQ(Read(PathOf("flat.htm")), Example("outline-nested.expected.htm"));
}

// An outline, an index and a thesaurus file written by an editor here end their lines in
// LF alone: each converts line by line, to the same page as with CR LF.
TEST_F(ConvertCommands, FilesWithLfLineEndsConvertAsTheirLines) {
    // Same text as the CR LF example with the CRs taken out, so the expected pages can be shared
    // with the worked examples.
    Choose("fruit.txt", LfOnly(kOutline), "outline.htm");
    User().Answer({"Options", nullptr, {{kHeadLevelsFieldId, "1"}}});
    Click(kIndentedButtonId);
    Choose("fruit.idx", LfOnly(kIndex), "index.htm");
    User().Answer({"Convert Index Options", nullptr, {{kUrlTagFieldId, "^"}}});
    Click(kIndexButtonId);
    Choose("fruit.ths", LfOnly(kThesaurus), "thesaurus.htm");
    Click(kThesaurusButtonId);
    // Three conversions ran but two boxes are expected, since the thesaurus command is silent on
    // success.
    EXPECT_EQ(TakeBoxes(), (Boxes{{"File converted", PathOf("outline.htm"), kNotice},
                                  {"File converted", PathOf("index.htm"), kNotice}}));
    EXPECT_EQ(Read(PathOf("outline.htm")), Example("outline.expected.htm"));
    EXPECT_EQ(Read(PathOf("index.htm")), Example("index.expected.htm"));
    EXPECT_EQ(Read(PathOf("thesaurus.htm")), kThesaurusPage);
}

TEST_F(ConvertCommands, IndexWorkedExampleSharesHeadLevels) {
    Choose("fruit.idx", kIndex, "fruit.htm");
    // The first values are the defaults of a fresh state: a space as the tag and no head levels.
    User().Answer({"Convert Index Options",
                   Expect({{kUrlTagFieldId, " "}, {kIndexHeadLevelsFieldId, "0"}}),
                   {{kUrlTagFieldId, "^"}, {kIndexHeadLevelsFieldId, "1"}}});
    Click(kIndexButtonId);
    EXPECT_EQ(TakeBoxes(), (Boxes{{"File converted", PathOf("fruit.htm"), kNotice}}));
    EXPECT_EQ(Read(PathOf("fruit.htm")), Example("index.expected.htm"));
    // The tag is a single character, not a string.
    EXPECT_EQ(State().Options.UrlTag, '^');
    EXPECT_EQ(User().FileDialogs()[0].InitialName, "*.*");
    EXPECT_EQ(User().FileDialogs()[1].InitialName, "fruit.HTM");

    // One count for both dialogs.
    Choose("fruit.txt", kOutline, "outline.htm");
    // The 1 was typed in the index dialog, under another field id, and must now show in the
    // outline dialog. Nothing is typed, so OK stores it again.
    User().Answer({"Options", Expect({{kHeadLevelsFieldId, "1"}}), {}});
    Click(kIndentedButtonId);
    TakeBoxes();
}

TEST_F(ConvertCommands, EmptyUrlTagSplitsNothing) {
    Choose("red.idx", "Red apples red.htm\r\n", "red.htm");
    User().Answer({"Convert Index Options", nullptr, {{kUrlTagFieldId, ""}}});
    Click(kIndexButtonId);
    // An emptied field is stored as a zero character, which matches nothing in the line: the entry
    // stays whole and gets no link, although it ends in a file name.
    EXPECT_EQ(State().Options.UrlTag, '\0');
    EXPECT_EQ(Read(PathOf("red.htm")), "<ul>\r\n<li>Red apples red.htm\r\n</ul>\r\n");
    TakeBoxes();
    // Shown empty the next time; further characters after the first are ignored.
    Choose("red.idx", "Red apples red.htm\r\n", "red.htm");
    User().AnswerQuestion(win::IDYES);  // red.htm is there from the first run
    // The zero character must come back as an empty field. Then ^# is entered, and the check below
    // finds ^ alone.
    User().Answer(
        {"Convert Index Options", Expect({{kUrlTagFieldId, ""}}), {{kUrlTagFieldId, "^#"}}});
    Click(kIndexButtonId);
    EXPECT_EQ(State().Options.UrlTag, '^');
    TakeBoxes();
}

// The field is too narrow for a person to type more than three digits, so larger entries
// are put in as a program would, with WM_SETTEXT.
TEST_F(ConvertCommands, HeadLevelsAbove32767AreHeldAt32767) {
    struct Case {
        const char* entered;
        std::int16_t held;
        const char* shown;
    };
    // Values from 32768 to 65535 are held at 32767, the top of a signed 16-bit number, but 65536
    // gives 0, as do letters and an empty field. So 40000 and 65535 show as 32767, while 65536
    // does not.
    for (Case c : {Case{"40000", 32767, "32767"}, Case{"65535", 32767, "32767"},
                   Case{"32767", 32767, "32767"}, Case{"65536", 0, "0"}, Case{"many", 0, "0"},
                   Case{"", 0, "0"}}) {
        SCOPED_TRACE(c.entered);
        // Writes the text straight into the field, whatever its typing limit. That is why the
        // answers below leave their list of typed texts empty.
        auto enter = [&](win::HWND dlg, int field) { win::SetDlgItemText(dlg, field, c.entered); };
        std::filesystem::remove(PathOf("a.htm"));  // no question before it is replaced
        Choose("a.txt", "A\r\n\tB\r\n", "a.htm");
        User().Answer({"Options", [&](win::HWND dlg) { enter(dlg, kHeadLevelsFieldId); }, {}});
        Click(kIndentedButtonId);
        EXPECT_EQ(State().Options.HeadLevels, c.held);
        // With no head levels both lines become nested list items. With 32767 the two levels fall
        // well within the count, so A becomes h1 and B, one tab deeper, h2.
        EXPECT_EQ(Read(PathOf("a.htm")),
                  c.held == 0 ? "<ul>\r\n<li>A\r\n<ul>\r\n<li>B\r\n</ul>\r\n</ul>\r\n"
                              : "<h1>A</h1>\r\n<h2>B</h2>\r\n");
        TakeBoxes();
        // The outline run above has just written this file, and without the removal the save
        // dialog would ask about replacing it with no answer queued.
        std::filesystem::remove(PathOf("a.htm"));
        Choose("a.txt", "A\r\n", "a.htm");
        User().Answer({"Convert Index Options",
                       [&](win::HWND dlg) {
                           // The value held after the outline dialog must show here before the
                           // same text is entered again. This proves that the cut-off value was
                           // stored, not the text as entered.
                           EXPECT_EQ(win::GetDlgItemText(dlg, kIndexHeadLevelsFieldId), c.shown);
                           enter(dlg, kIndexHeadLevelsFieldId);
                       },
                       {}});
        Click(kIndexButtonId);
        EXPECT_EQ(State().Options.HeadLevels, c.held);
        TakeBoxes();
    }
    // What a person types: the digits that fit.
    std::filesystem::remove(PathOf("a.htm"));
    // The output was written by the last pass of the loop, so it was removed once more just above.
    Choose("a.txt", "A\r\n", "a.htm");
    User().Answer({"Options", nullptr, {{kHeadLevelsFieldId, "12"}}});
    Click(kIndentedButtonId);
    EXPECT_EQ(State().Options.HeadLevels, 12);
    TakeBoxes();
}

TEST_F(ConvertCommands, LinkTextKeepsAtMost254Characters) {
    Choose("a.txt", "A\r\n", "a.htm");
    // Of the 300 characters typed, the last 46 are lost without a message, and the command goes
    // on.
    User().Answer({"Options", nullptr, {{kLinkTextFieldId, std::string(300, 'x')}}});
    Click(kIndentedButtonId);
    EXPECT_EQ(State().Options.LinkText, std::string(254, 'x'));
    TakeBoxes();
}

TEST_F(ConvertCommands, CancelledStepsWriteNothing) {
    // The save dialog cancelled: no options dialog, no file.
    User().ChooseFile(Write("fruit.txt", kOutline));
    // No option answer is queued for this click, because the command must end at the save dialog.
    User().CancelFile();
    Click(kIndentedButtonId);
    // The options dialog cancelled: the options stay as they were.
    Choose("fruit.txt", kOutline, "fruit.htm");
    // The values are typed before Cancel is pressed, so the test shows that they are thrown away
    // and not merely never entered.
    User().Answer(
        {"Options", nullptr, {{kLinkTextFieldId, "x"}, {kHeadLevelsFieldId, "3"}}, win::IDCANCEL});
    Click(kIndentedButtonId);
    Choose("fruit.idx", kIndex, "fruit.htm");
    User().Answer({"Convert Index Options",
                   nullptr,
                   {{kUrlTagFieldId, "^"}, {kIndexHeadLevelsFieldId, "3"}},
                   win::IDCANCEL});
    Click(kIndexButtonId);
    // The open dialog cancelled.
    User().CancelFile();
    Click(kIndexButtonId);
    // Boxes were not taken between the four clicks, so this one check covers them all.
    EXPECT_EQ(TakeBoxes(), Boxes{});
    EXPECT_FALSE(std::filesystem::exists(PathOf("fruit.htm")));
    EXPECT_EQ(State().Options.LinkText, "");
    EXPECT_EQ(State().Options.HeadLevels, 0);
    EXPECT_EQ(State().Options.UrlTag, ' ');
    EXPECT_EQ(State().File.Name, "*");  // set before the open dialog, kept after Cancel
    EXPECT_EQ(State().File.Ext, ".*");
}

TEST_F(ConvertCommands, FailedWritesAreReported) {
    std::string full = FullDisk();
    // The same full path serves both commands.
    Choose("fruit.txt", kOutline, full);
    User().Answer({"Options", nullptr, {}});
    Click(kIndentedButtonId);
    Choose("fruit.idx", kIndex, full);
    User().Answer({"Convert Index Options", nullptr, {}});
    Click(kIndexButtonId);
    // Here the directory is missing, so the file cannot even be created. These two commands give
    // the same message for that as for a failed write.
    Choose("fruit.idx", kIndex, PathOf("no/such/dir.htm"));
    User().Answer({"Convert Index Options", nullptr, {}});
    Click(kIndexButtonId);
    EXPECT_EQ(TakeBoxes(), (Boxes{{"Could not create file", full, kStop},
                                  {"Could not create file", full, kStop},
                                  {"Could not create file", PathOf("no/such/dir.htm"), kStop}}));
}

TEST_F(ConvertCommands, OptionDialogsHoldTheirTemplates) {
    // Pairs a button with the template its dialog should be built from, so one loop checks both
    // dialogs item by item.
    struct Dialog {
        int button;
        const win::DialogTemplate& tmpl;
    };
    const Dialog dialogs[] = {{kIndentedButtonId, OptionsDialogTemplate()},
                              {kIndexButtonId, IndexDialogTemplate()}};
    for (const Dialog& d : dialogs) {
        const win::DialogTemplate& t = d.tmpl;
        SCOPED_TRACE(t.Caption);
        // The option dialog opens only after both file dialogs are answered, so each pass has to
        // get through them first.
        User().ChooseFile(Write("a.txt", "A\r\n"));
        User().ChooseFile("a.htm");
        User().Answer({t.Caption,
                       [&](win::HWND dlg) {
                           const win::WindowRecord* w = win::Desktop::Current().Info(dlg);
                           const std::uint32_t frame = win::WS_POPUP | win::WS_CAPTION |
                                                       win::WS_SYSMENU | win::DS_MODALFRAME;
                           // Masking makes the test ask for these four styles while letting
                           // others, such as visibility, be set as well.
                           EXPECT_EQ(w->Style & frame, frame);
                           EXPECT_EQ(win::GetParent(dlg), Main());
                           win::RECT client;
                           win::GetClientRect(dlg, &client);
                           // Two pixels a dialog unit here.
                           EXPECT_EQ(client, (win::RECT{0, 0, 2 * t.Cx, 2 * t.Cy}));
                           // The children are walked in sibling order next to the template's
                           // items, so the test also fixes the order in which the controls are
                           // created.
                           win::HWND child = win::GetWindow(dlg, win::GW_CHILD);
                           for (const win::DialogItem& item : t.Items) {
                               // A missing child must end the check here, since the lines below
                               // read its record. ASSERT_NE leaves just this callback, and the
                               // dialog is then still closed by the answer.
                               ASSERT_NE(child, 0u) << item.Text;
                               const win::WindowRecord* c = win::Desktop::Current().Info(child);
                               SCOPED_TRACE(item.Text);
                               EXPECT_EQ(c->ClassName, item.ClassName);
                               // The window word is 16 bits wide, so the id is narrowed the same
                               // way before comparing; an id of -1 would be 65535 on both sides.
                               EXPECT_EQ(win::GetWindowWord(child, win::GWW_ID),
                                         static_cast<std::uint16_t>(item.Id));
                               if (item.ClassName != "EDIT") {  // fields show the options
                                   EXPECT_EQ(c->Text, item.Text);
                               }
                               // The template gives a corner and a size, the record two corners.
                               // An item at 10, 5 of size 40 by 8 must be at 20, 10, 100, 26.
                               EXPECT_EQ(c->Rect,
                                         (win::RECT{2 * item.X, 2 * item.Y, 2 * (item.X + item.Cx),
                                                    2 * (item.Y + item.Cy)}));
                               // The low four bits tell the kinds of button apart, such as push
                               // button and check box. Horizontal scrolling is added for the edit
                               // fields. Other style bits may differ from the template.
                               const std::uint32_t kind = 0xF | win::ES_AUTOHSCROLL;
                               EXPECT_EQ(c->Style & kind, item.Style & kind);
                               child = win::GetWindow(child, win::GW_HWNDNEXT);
                           }
                           // The siblings must run out together with the items, or the dialog has
                           // a control that the template lacks.
                           EXPECT_EQ(child, 0u);
                       },
                       {},
                       win::IDCANCEL});
        // The check runs inside this call, while the loop variables it captured by reference are
        // still alive. Cancel then ends the command before a page is written.
        Click(d.button);
    }
}

TEST_F(ConvertCommands, ThesaurusWorkedExample) {
    // This command does not set a mask of its own, unlike the other two: the extension found here
    // shows up as *.ths in the open dialog.
    State().File.Ext = ".ths";  // left by an earlier command
    Choose("fruit.ths", kThesaurus, "fruit.htm");
    Click(kThesaurusButtonId);
    EXPECT_EQ(TakeBoxes(), Boxes{});  // no message on success
    EXPECT_EQ(Read(PathOf("fruit.htm")), kThesaurusPage);
    ASSERT_EQ(User().FileDialogs().size(), 2u);
    EXPECT_EQ(User().FileDialogs()[0].InitialName, "*.ths");
    // With .ths kept as the extension, the proposal names the input file itself, which is the case
    // the next test deals with.
    EXPECT_EQ(User().FileDialogs()[1].InitialName, "fruit.ths");  // the input's own name
    EXPECT_EQ(Label(kStatusLabelId), PathOf("fruit.htm"));
    // The extension now comes from the chosen output, so a later thesaurus command would open with
    // *.htm.
    EXPECT_EQ(State().File.Ext, ".htm");
}

// The save dialog proposes the input itself: it asks before the thesaurus is replaced, and
// No goes back to the dialog.
TEST_F(ConvertCommands, ThesaurusOverItsOwnInputOnlyAfterYes) {
    std::string path = Write("fruit.ths", kThesaurus);
    User().ChooseFile(path);
    // Taking the proposal unchanged means fruit.ths, the file just opened. No returns to the same
    // dialog, where the path is chosen again and confirmed with Yes.
    User().AcceptProposal();
    User().AnswerQuestion(win::IDNO);
    User().ChooseFile(path);
    User().AnswerQuestion(win::IDYES);
    Click(kThesaurusButtonId);
    EXPECT_EQ(TakeBoxes(), (Boxes{ReplaceQuestion(path), ReplaceQuestion(path)}));
    EXPECT_EQ(User().FileDialogs().size(), 2u);  // one save dialog, asked twice
    // The page is complete although input and output are one file, so replacing the file must not
    // cut the reading short.
    EXPECT_EQ(Read(path), kThesaurusPage);

    User().ChooseFile(Write("other.ths", kThesaurus));
    User().AcceptProposal();
    User().AnswerQuestion(win::IDNO);
    User().CancelFile();
    Click(kThesaurusButtonId);
    // One question and no second one: Cancel after No ends the command.
    EXPECT_EQ(TakeBoxes(), (Boxes{ReplaceQuestion(PathOf("other.ths"))}));
    EXPECT_EQ(Read(PathOf("other.ths")), kThesaurus);  // nothing written
}

TEST_F(ConvertCommands, ThesaurusFailuresEndTheCommandOnly) {
    // One anchor is put in the list beforehand to show below that a failed conversion leaves it
    // alone.
    AddAnchors({{"x#1", "kept"}});
    User().ChooseFile("missing.ths");
    Click(kThesaurusButtonId);  // no save dialog follows
    Choose("fruit.ths", kThesaurus, PathOf("no/such/out.htm"));
    Click(kThesaurusButtonId);
    std::string full = FullDisk();
    Choose("fruit.ths", kThesaurus, full);
    Click(kThesaurusButtonId);
    // Unlike the outline and index commands, this one has a separate message for each stage:
    // opening the input, opening the output and writing to it.
    EXPECT_EQ(TakeBoxes(), (Boxes{{"Could not open input file:", PathOf("missing.ths"), kStop},
                                  {"Could not open output file:", PathOf("no/such/out.htm"), kStop},
                                  {"Error 101 writing output file:", full, kStop}}));
    // The program goes on with its anchor list, and the next conversion works.
    EXPECT_TRUE(win::IsWindow(Main()));
    EXPECT_EQ(State().Anchors.Count(), 1u);
    Choose("fruit.ths", kThesaurus, "fruit.htm");
    Click(kThesaurusButtonId);
    EXPECT_EQ(Read(PathOf("fruit.htm")), kThesaurusPage);
    EXPECT_EQ(TakeBoxes(), Boxes{});
}

TEST_F(ConvertCommands, ThesaurusCancelledDialogs) {
    // The first click is cancelled at the open dialog and the second at the save dialog, and one
    // check of the boxes serves both.
    User().CancelFile();
    Click(kThesaurusButtonId);
    User().ChooseFile(Write("fruit.ths", kThesaurus));
    User().CancelFile();
    Click(kThesaurusButtonId);
    EXPECT_EQ(TakeBoxes(), Boxes{});
    EXPECT_EQ(Read(PathOf("fruit.ths")), kThesaurus);
}

}  // namespace
}  // namespace tagloom::test
