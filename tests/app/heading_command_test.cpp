/*
 * Tests the headings button, which turns the headings of a chosen page into anchors down to a
 * level the user enters. Two answers are queued before the click: the file, then the number of
 * levels. The anchors land in State().Anchors and the count label is refreshed; a success shows no
 * box. Targets are the file name, a # and the heading's text with its blanks made underscores, as
 * in index.htm#Getting_started.
 */
#include <string>
#include <utility>
#include <vector>

#include "app/convert_commands.h"
#include "tests/app/scenario.h"
#include "win/dialog.h"
#include "win/front_end.h"

namespace tagloom::test {
namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

constexpr const char* kLevelsTitle = "Number of header levels:";

class HeadingCommand : public Scenario {
  protected:
    // The third heading opens as h2 and closes as h3. The tests expect it among the level 2
    // anchors, so the opening tag decides; its inner bold tag is dropped from the text.
    std::string Page() {
        return Write("index.htm",
                     "<html><body>\r\n<H1 class=\"top\">Welcome</H1>\r\n"
                     "<h2>Getting started</h2>\r\n<h2><b>New</b> items</h3>\r\n"
                     "<h3>Details</h3>\r\n</body></html>\r\n");
    }
};

// The page just written is outline.htm; the dialog proposes the mask's outline.HTM, shown
// and taken as the file that is there.
TEST_F(HeadingCommand, TheProposedNameFindsTheFileInItsRealLetterCase) {
    // The first click converts an outline and needs two choices, the input and then the output
    // name. With one heading level, Fruit and Vegetables become headings and Apple does not, so
    // two anchors come back later.
    User().ChooseFile(Write("outline.txt", "Fruit\n\tApple\nVegetables\n"));
    User().ChooseFile("outline");
    User().Answer({"Options", nullptr, {{kHeadLevelsFieldId, "1"}}});
    Click(kIndentedButtonId);
    TakeBoxes();
    ASSERT_EQ(State().File.Path, PathOf("outline.htm"));
    // The proposal is taken unchanged, with the mask's capital .HTM. The checks below want the
    // path and the targets to carry the name as it is on disk.
    User().AcceptProposal();
    User().Enter("1", kLevelsTitle);
    Click(kHeadingsButtonId);
    EXPECT_EQ(User().FileDialogs().back().InitialName, "outline.HTM");
    EXPECT_EQ(State().File.Path, PathOf("outline.htm"));
    EXPECT_EQ(AnchorPairs(), (Pairs{{"outline.htm#Fruit", "Fruit"},
                                    {"outline.htm#Vegetables", "Vegetables"}}));
}

TEST_F(HeadingCommand, LevelsDecideWhichHeadingsBecomeAnchors) {
    // What is typed into the levels field, and the anchors it must lead to. Entry 0 is accepted
    // and adds nothing; 29 is cut to 2 and so gives the same three anchors as 2.
    struct Case {
        std::string entry;
        Pairs added;
    } cases[] = {
        {"1", {{"index.htm#Welcome", "Welcome"}}},
        {"2",
         {{"index.htm#Welcome", "Welcome"},
          {"index.htm#Getting_started", "Getting started"},
          {"index.htm#New_items", "New items"}}},
        {"0", {}},
        {"29",
         {{"index.htm#Welcome", "Welcome"},  // the field takes one character
          {"index.htm#Getting_started", "Getting started"},
          {"index.htm#New_items", "New items"}}},
    };
    std::string page = Page();
    for (const Case& c : cases) {
        // Empties the list, so that each case is compared with its own anchors and not with those
        // of the case before.
        Click(kDeleteButtonId);
        User().ChooseFile(page);
        User().Answer({kLevelsTitle,
                       [](win::HWND dialog) {
                           // This runs while the prompt is open, before the entry is filled in,
                           // and so sees the proposed value 1.
                           EXPECT_EQ(win::GetDlgItemText(dialog, win::kInputPromptId), "");
                           EXPECT_EQ(win::GetDlgItemText(dialog, win::kInputEditId), "1");
                       },
                       {{win::kInputEditId, c.entry}}});
        Click(kHeadingsButtonId);
        EXPECT_EQ(AnchorPairs(), c.added) << c.entry;
        EXPECT_EQ(Label(kCountLabelId), std::to_string(c.added.size()));
        EXPECT_EQ(TakeBoxes(), Boxes{});  // success says nothing
        EXPECT_EQ(User().FileDialogs().back().Kind, win::FileDialogKind::Open);
        EXPECT_EQ(State().File.Path, page);
    }
    // The first dialog is the one to look at: by the second case a name has been chosen and is
    // proposed in place of the star.
    EXPECT_EQ(User().FileDialogs().front().InitialName, "*.HTM");
}

TEST_F(HeadingCommand, EntriesThatAreNotADigitAreRefused) {
    std::string page = Page();
    AddAnchors({{"a.htm", "A"}});
    // None of these starts with a digit. The refusal comes before the list is touched: the one
    // anchor stays and the count label is never filled. The box quotes the entry as typed, even
    // when it is empty or a blank.
    for (std::string entry : {"", " ", "-", "+", "x"}) {
        User().ChooseFile(page);
        User().Enter(entry, kLevelsTitle);
        Click(kHeadingsButtonId);
        EXPECT_EQ(TakeBoxes(),
                  (Boxes{{"Not a permitted number of header levels:", entry, kStop, true}}))
            << "'" << entry << "'";
    }
    EXPECT_EQ(State().Anchors.Count(), 1u);
    EXPECT_EQ(Label(kCountLabelId), "");
}

TEST_F(HeadingCommand, CancelEndsQuietlyAndAMissingFileReadsNothing) {
    AddAnchors({{"a.htm", "A"}});
    User().CancelFile();
    Click(kHeadingsButtonId);
    EXPECT_EQ(State().File.Ext, ".HTM");  // the mask stays after Cancel
    User().ChooseFile(Page());
    // The second place to cancel, after a file has been chosen. Here too the command ends before
    // the count label is refreshed.
    User().CancelInput(kLevelsTitle);
    Click(kHeadingsButtonId);
    EXPECT_EQ(Label(kCountLabelId), "");

    User().ChooseFile(PathOf("missing.htm"));
    User().Enter("9", kLevelsTitle);
    Click(kHeadingsButtonId);
    EXPECT_EQ(State().Anchors.Count(), 1u);
    EXPECT_EQ(Label(kCountLabelId), "1");  // refreshed all the same
    EXPECT_EQ(TakeBoxes(), Boxes{});
}

TEST_F(HeadingCommand, FullListSaysSoOnce) {
    // Leaves one free place. Three levels cover four headings: Welcome takes the last place, and
    // the other three raise one box between them.
    while (State().Anchors.Count() + 1 < AnchorList::kMaxCount) {
        State().Anchors.Append({"t", "x"});
    }
    User().ChooseFile(Page());
    User().Enter("3", kLevelsTitle);
    Click(kHeadingsButtonId);
    EXPECT_EQ(TakeBoxes(),
              (Boxes{{"Anchor list full; no more anchors were added:", "16380", kStop, false}}));
    EXPECT_EQ(State().Anchors.At(AnchorList::kMaxCount - 1).Target(), "index.htm#Welcome");
    EXPECT_EQ(Label(kCountLabelId), "16380");
}

}  // namespace
}  // namespace tagloom::test
