/*
 * Tests the anchors button, which reads an HTML page and adds its named anchors to
 * State().Anchors. A test queues a file choice, clicks the button, and checks the list, the
 * message box, the two labels and State().File. An anchor's target is the page's file name, a #
 * and the NAME value, and its text is what the tag encloses. TakeBoxes also empties the record of
 * boxes, so a test that clicks twice calls it in between to see the second click alone.
 */
#include "anchors/exchange.h"
#include "base/sink.h"
#include "tests/app/scenario.h"
#include "tests/support/examples.h"
#include "win/front_end.h"

namespace tagloom::test {
namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

class HarvestCommand : public Scenario {};

// The harvested list is written out as anchor text and compared with the expected example as a
// whole, so a change in the export format breaks this test as well as a change in the harvest.
TEST_F(HarvestCommand, WorkedExample) {
    std::string page = Write("index.htm", Example("anchors.htm"));
    User().ChooseFile(page);
    Click(kAnchorsButtonId);
    StringSink list;
    WriteAnchorText(State().Anchors, list);
    EXPECT_EQ(list.Bytes, Example("anchors.expected.anc"));
    // The box pads the count to five columns, four blanks and the 1, while the label shows the
    // bare number.
    EXPECT_EQ(TakeBoxes(), (Boxes{{"Anchors extracted", "    1", kNotice, false}}));
    EXPECT_EQ(Label(kCountLabelId), "1");
    EXPECT_EQ(Label(kStatusLabelId), page);
    ASSERT_EQ(User().FileDialogs().size(), 1u);
    EXPECT_EQ(User().FileDialogs()[0].Kind, win::FileDialogKind::Open);
    EXPECT_EQ(User().FileDialogs()[0].Caption, "File Open");
    // No name has been chosen yet, so the dialog starts with the bare mask. The choice then
    // replaces the mask: Ext ends as the file's own .htm.
    EXPECT_EQ(User().FileDialogs()[0].InitialName, "*.HTM");
    EXPECT_EQ(State().File.Dir, Dir() + "/");
    EXPECT_EQ(State().File.Name, "index");
    EXPECT_EQ(State().File.Ext, ".htm");
}

// A page of today: its head's META tags carry NAME attributes and are no anchors.
TEST_F(HarvestCommand, MetaTagsOfAPageHeadAreNoAnchors) {
    User().ChooseFile(Write("faq.html",
                            "<!DOCTYPE html>\n<html><head>\n<meta charset=\"utf-8\">\n"
                            "<meta name=\"viewport\" content=\"width=device-width\">\n"
                            "<META NAME=\"generator\" CONTENT=\"x\">\n<title>FAQ</title>\n"
                            "</head><body>\n<p>A <a name=\"q1\">First question</a></p>\n"
                            "<p><a href=\"#q1\">back</a></p>\n</body></html>\n"));
    Click(kAnchorsButtonId);
    // Three tags carry a NAME, but the two META tags are passed over, and the link with nothing
    // but an HREF adds no entry either.
    EXPECT_EQ(AnchorPairs(), (Pairs{{"faq.html#q1", "First question"}}));
    EXPECT_EQ(TakeBoxes(), (Boxes{{"Anchors extracted", "    1", kNotice, false}}));
}

TEST_F(HarvestCommand, CountsTheWholeListAndKeepsLongNames) {
    // Two entries are in the list before the click and the page adds two, so the count of 4 shows
    // that the box reports the list's total and not this page's share.
    AddAnchors({{"x#1", "one"}, {"x#2", "two"}});
    Write("a-long-page-name.html", "<a name=\"n\">N</a><a name=\"m\">M</a>");
    User().ChooseFile("a-long-page-name.html");
    Click(kAnchorsButtonId);
    EXPECT_EQ(TakeBoxes(), (Boxes{{"Anchors extracted", "    4", kNotice, false}}));
    // New anchors go behind the old ones, so index 2 is the first from the page.
    EXPECT_EQ(AnchorPairs()[2],
              (std::pair<std::string, std::string>{"a-long-page-name.html#n", "N"}));
    EXPECT_EQ(Label(kCountLabelId), "4");
}

TEST_F(HarvestCommand, FileWithoutExtensionGivesNameAndHash) {
    Write("readme", "<A NAME=\"top\">Top</A>");
    User().ChooseFile("readme");
    Click(kAnchorsButtonId);
    // The file is found as typed, and the target gets neither the mask's .HTM nor a trailing dot.
    EXPECT_EQ(AnchorPairs(), (Pairs{{"readme#top", "Top"}}));
    TakeBoxes();
}

TEST_F(HarvestCommand, CancelChangesNothingButTheMask) {
    std::string page = Write("index.htm", "<A NAME=\"a\">A</A>");
    User().ChooseFile(page);
    Click(kAnchorsButtonId);
    TakeBoxes();
    // A mask left by another command. The click must set its own before the dialog opens, which is
    // why .HTM is found afterwards and neither .* nor the page's .htm.
    State().File.Ext = ".*";
    User().CancelFile();
    Click(kAnchorsButtonId);
    EXPECT_EQ(User().FileDialogs().back().InitialName, "index.HTM");  // the last name again
    EXPECT_EQ(TakeBoxes(), Boxes{});
    EXPECT_EQ(State().Anchors.Count(), 1u);
    EXPECT_EQ(State().File.Ext, ".HTM");  // the mask stays after Cancel
    EXPECT_EQ(State().File.Name, "index");
    EXPECT_EQ(State().File.Path, page);
    EXPECT_EQ(Label(kStatusLabelId), page);
}

TEST_F(HarvestCommand, FileThatCannotBeOpenedStillReportsTheCount) {
    AddAnchors({{"x#1", "one"}});
    // The path is accepted and shown although no such file exists. Nothing is added, and the count
    // box is the only one to appear.
    User().ChooseFile("missing.htm");
    Click(kAnchorsButtonId);
    EXPECT_EQ(TakeBoxes(), (Boxes{{"Anchors extracted", "    1", kNotice, false}}));
    EXPECT_EQ(Label(kCountLabelId), "1");
    EXPECT_EQ(Label(kStatusLabelId), PathOf("missing.htm"));
}

TEST_F(HarvestCommand, FullListSaysSoOnce) {
    // The loop stops one short of the limit, at 16379 entries. The page's first anchor takes the
    // last place, the second raises the box, and the third must not raise it again.
    for (std::size_t i = 0; i + 1 < AnchorList::kMaxCount; ++i) {
        State().Anchors.Append({"t", "x"});
    }
    User().ChooseFile(
        Write("many.htm", "<A NAME=\"1\">a</A><A NAME=\"2\">b</A><A NAME=\"3\">c</A>"));
    Click(kAnchorsButtonId);
    EXPECT_EQ(TakeBoxes(),
              (Boxes{{"Anchor list full; no more anchors were added:", "16380", kStop, false},
                     {"Anchors extracted", "16380", kNotice, false}}));
    EXPECT_EQ(State().Anchors.Count(), AnchorList::kMaxCount);
    EXPECT_EQ(Label(kCountLabelId), "16380");
}

}  // namespace
}  // namespace tagloom::test
