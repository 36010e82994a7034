/*
 * Runs the commands that add anchors or links to a page through the main window's buttons, and
 * compares the written files whole or by fragment. A test writes an input page, queues the answers
 * to the dialogs it expects, clicks, then looks at the message boxes, the output file and the
 * anchor list. The answers must be queued before the click, because the command and its dialogs
 * run inside it. Where a page carries a run stamp, the stamp is read back from the output, checked
 * against that file's time and put into the expected text.
 */
#include <sys/stat.h>

#include <ctime>
#include <filesystem>

#include "anchors/exchange.h"
#include "base/byte_source.h"
#include "base/sink.h"
#include "rewrite/anchored_writer.h"
#include "tests/app/scenario.h"
#include "tests/support/examples.h"
#include "win/dialog.h"
#include "win/front_end.h"

namespace tagloom::test {
namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

const std::string kTextsPage = Example("autoanchor.htm");
const std::string kHeadingsPage = Example("headings.htm");

// The anchored files of the worked examples, for a given run stamp.
std::string TextsAnchored(const std::string& stamp) {
    return Restamped(Example("autoanchor.expected.htm"), stamp);
}
std::string HeadingsAnchored(const std::string& stamp) {
    return Restamped(Example("headings.expected.htm"), stamp);
}

class RewriteCommands : public Scenario {
  protected:
    // The file's date and time is taken when it is created, and the writes that follow
    // leave it within the same two seconds or the two before: the stamp names one of them.
    std::string StampOf(const std::string& path, const std::string& written) {
        struct stat st {};
        EXPECT_EQ(::stat(path.c_str(), &st), 0);
        // HREF="# is 7 characters long, so the stamp is the 10 characters after it. A page without
        // such a link gives an empty string, which goes on to the comparison below.
        std::size_t link = written.find("HREF=\"#");
        std::string found = link == std::string::npos ? "" : written.substr(link + 7, 10);
        // Two tries, the file's time and 2 seconds earlier, since a packed FAT time counts in
        // steps of two seconds. The fields are taken in local time.
        for (time_t back = 0; back <= 2; back += 2) {
            time_t when = st.st_mtime - back;
            std::tm local{};
            ::localtime_r(&when, &local);
            if (RunStamp(PackFatDateTime(local)) == found) {
                return found;
            }
        }
        // The stamp found is returned even so, and the caller's comparison of the whole page still
        // runs and shows its own differences.
        ADD_FAILURE() << "stamp " << found << " is not the file's time";
        return found;
    }

    // The link dialog, checked for its caption and what it proposes, then answered.
    void EnterLinkText(const std::string& proposed, const std::string& text) {
        // The dialog opens only during a later Click, when this method has returned, so the check
        // holds its own copy of the proposed text.
        User().Answer({"Text for links:",
                       [proposed](win::HWND dialog) {
                           EXPECT_EQ(win::GetDlgItemText(dialog, win::kInputEditId), proposed);
                       },
                       {{win::kInputEditId, text}},
                       win::IDOK});
    }
};

TEST_F(RewriteCommands, AutoAnchorWorkedExample) {
    // The list is parsed straight into the program's state; no Load command runs, so no dialog or
    // box of its own comes into the counts below.
    MemorySource list(Example("autoanchor.anc"));
    ParseAnchorText(list, State().Anchors);
    std::string in = Write("in.htm", kTextsPage);
    User().ChooseFile(in);
    User().ChooseFile("out.htm");
    EnterLinkText("*", "*");
    Click(kAutoanchorButtonId);
    EXPECT_EQ(TakeBoxes(), (Boxes{{"Anchors added:", "    3", kNotice}}));
    ASSERT_EQ(User().FileDialogs().size(), 2u);
    // With no file chosen yet the name "*" and extension ".*" make the first proposal. The save
    // dialog then proposes the input's base name with .HTM, so in.htm becomes in.HTM.
    EXPECT_EQ(User().FileDialogs()[0].InitialName, "*.*");
    EXPECT_EQ(User().FileDialogs()[1].Kind, win::FileDialogKind::Save);
    EXPECT_EQ(User().FileDialogs()[1].Caption, "File Save As");
    EXPECT_EQ(User().FileDialogs()[1].InitialName, "in.HTM");
    std::string out = Read(PathOf("out.htm"));
    EXPECT_EQ(out, TextsAnchored(StampOf(PathOf("out.htm"), out)));
    EXPECT_EQ(Read(in), kTextsPage);
    EXPECT_EQ(Label(kStatusLabelId), PathOf("out.htm"));
    // Three anchors went into the page, but the list that supplied the texts still has its two
    // entries.
    EXPECT_EQ(State().Anchors.Count(), 2u);
}

TEST_F(RewriteCommands, AnchorHeadingsWorkedExampleOverItsOwnInput) {
    std::string page = Write("page.htm", kHeadingsPage);
    User().ChooseFile(page);
    // The same file is chosen for input and output, so the save dialog asks about replacing it.
    // That question must come before the count in the boxes.
    User().ChooseFile(page);
    User().AnswerQuestion(win::IDYES);
    EnterLinkText("*", "*");
    Click(kAnchorHeadingsButtonId);
    EXPECT_EQ(TakeBoxes(), (Boxes{ReplaceQuestion(page), {"Anchors added:", "    3", kNotice}}));
    StringSink list;
    WriteAnchorText(State().Anchors, list);
    EXPECT_EQ(list.Bytes, Example("headings.expected.anc"));
    // The box counts the anchors put into the page, 3, while the label shows the length of the
    // list, 2.
    EXPECT_EQ(Label(kCountLabelId), "2");
    std::string out = Read(page);
    EXPECT_EQ(out, HeadingsAnchored(StampOf(page, out)));
}

// Headings that span lines give anchors whose texts survive an anchor file: saved and
// loaded into an empty list, the list is the same.
TEST_F(RewriteCommands, AnchorHeadingsOverLinesGiveAListThatSavesAndLoadsWhole) {
    std::string in = Write("guide.html",
                           "<h1>Getting\r\nstarted</h1>\r\n<p>x</p>\r\n<h2 id=\"a\">A\n"
                           "  <em>second</em>\n  heading</h2>\r\n<h2>One line</h2>\r\n");
    User().ChooseFile(in);
    User().ChooseFile("out.html");
    EnterLinkText("*", "*");
    Click(kAnchorHeadingsButtonId);
    EXPECT_EQ(TakeBoxes(), (Boxes{{"Anchors added:", "    3", kNotice}}));
    Pairs harvested = AnchorPairs();
    // Line breaks vanish from the text but count in the name: CR LF gives two underscores in
    // Getting__started, and a line feed with two spaces gives three in A___second___heading. Tags
    // stay in the text and are left out of the name. The targets carry the output's file name, not
    // the input's.
    EXPECT_EQ(harvested, (Pairs{{"out.html#Getting__started", "Gettingstarted"},
                                {"out.html#A___second___heading", "A  <em>second</em>  heading"},
                                {"out.html#One_line", "One line"}}));
    // The page keeps its headings as written.
    EXPECT_NE(Read(PathOf("out.html")).find("\">Getting\r\nstarted</A>"), std::string::npos);

    User().ChooseFile("list.anc");
    Click(kSaveButtonId);
    Click(kDeleteButtonId);
    // The list must be empty here, or the comparison after loading could pass on entries that were
    // never saved.
    EXPECT_EQ(State().Anchors.Count(), 0u);
    User().ChooseFile("list.anc");
    Click(kLoadButtonId);
    EXPECT_EQ(AnchorPairs(), harvested);
    // The contents of the boxes from saving, deleting and loading are dropped, though TakeBoxes
    // still checks their owners.
    TakeBoxes();
}

// A page of today: a title, a script, and anchor end tags written with a line break.
TEST_F(RewriteCommands, AutoAnchorAndAutoLinkLeaveTitlesAndScriptsAlone) {
    // FAQ stands in the title, in the script and in the paragraph, and only the last may count.
    // The end tag broken as </a, line feed, > comes before it and must not stop the match.
    const std::string page =
        "<html><head><title>FAQ</title>\n<script>var s = \"FAQ\";</script></head>\n"
        "<body><a href=\"#top\"\n>up</a\n>\n<p>The FAQ.</p></body></html>\n";
    std::string in = Write("faq.html", page);
    AddAnchors({{"terms.htm#FAQ", "FAQ"}});
    User().ChooseFile(in);
    User().ChooseFile("anchored.html");
    EnterLinkText("*", "*");
    Click(kAutoanchorButtonId);
    EXPECT_EQ(TakeBoxes(), (Boxes{{"Anchors added:", "    1", kNotice}}));
    std::string anchored = Read(PathOf("anchored.html"));
    // Everything up to the paragraph must be byte for byte the input, which covers the title, the
    // script and the broken end tags together.
    EXPECT_EQ(anchored.substr(0, page.find("<p>")), page.substr(0, page.find("<p>")));
    EXPECT_NE(anchored.find("<p>The \r\n<A NAME=\"FAQ\">FAQ</A>\r\n.</p>"), std::string::npos);

    User().ChooseFile(in);
    User().ChooseFile("linked.html");
    User().Enter("(see)");
    Click(kAutolinkButtonId);
    EXPECT_EQ(TakeBoxes(), (Boxes{{"Links added:", "    1", kNotice}}));
    std::string linked = Read(PathOf("linked.html"));
    EXPECT_EQ(linked.substr(0, page.find("<p>")), page.substr(0, page.find("<p>")));
    // A link goes after the matched text, whereas the anchor above is wrapped around it.
    EXPECT_NE(linked.find("The FAQ\r\n<A HREF=\"terms.htm#FAQ\">(see)</A>\r\n."),
              std::string::npos);
}

// The headings enter the list before the link text is asked for, so Cancel leaves the two
// harvested anchors and the count label behind. The output file is not created and the stored link
// text stays "*".
TEST_F(RewriteCommands, CancelledLinkTextWritesNothingButKeepsHeadingAnchors) {
    std::string in = Write("in.htm", kHeadingsPage);
    User().ChooseFile(in);
    User().ChooseFile("page.htm");
    User().CancelInput("Text for links:");
    Click(kAnchorHeadingsButtonId);
    EXPECT_EQ(TakeBoxes(), Boxes{});
    EXPECT_FALSE(std::filesystem::exists(PathOf("page.htm")));
    EXPECT_EQ(State().Anchors.Count(), 2u);
    EXPECT_EQ(Label(kCountLabelId), "2");
    EXPECT_EQ(State().Options.AnchorLinkText, "*");
}

TEST_F(RewriteCommands, LinkTextIsKeptForTheNextRun) {
    AddAnchors({{"t#x", "x"}});
    std::string in = Write("in.htm", "x x");
    User().ChooseFile(in);
    User().ChooseFile("out.htm");
    // An empty answer is a valid link text, not a cancel: the page is written with links that have
    // nothing between the tags.
    EnterLinkText("*", "");
    Click(kAutoanchorButtonId);
    TakeBoxes();
    std::string out = Read(PathOf("out.htm"));
    EXPECT_NE(out.find("\"></A>\r\n"), std::string::npos);
    User().ChooseFile(in);
    User().ChooseFile("out.htm");
    User().AnswerQuestion(win::IDYES);
    // The proposal is now the empty text of the first run. Since out.htm exists by this time, the
    // replace question needs an answer as well.
    EnterLinkText("", "next");
    Click(kAutoanchorButtonId);
    TakeBoxes();
    EXPECT_EQ(State().Options.AnchorLinkText, "next");
    EXPECT_EQ(State().Options.LinkText, "");  // the auto-link setting is another one
}

TEST_F(RewriteCommands, OutputThatCannotBeCreatedIsReportedAfterTheCount) {
    AddAnchors({{"t#x", "x"}});
    User().ChooseFile(Write("in.htm", "x"));
    User().ChooseFile(PathOf("no-such-dir/out.htm"));
    User().Enter("*");
    Click(kAutoanchorButtonId);
    // The anchoring run reports its count even when the file could not be created. The auto-link
    // run differs: there the error box stands alone.
    EXPECT_EQ(TakeBoxes(),
              (Boxes{{"Anchors added:", "    1", kNotice},
                     {"Error in creating file:", PathOf("no-such-dir/out.htm"), kStop}}));
}

TEST_F(RewriteCommands, CancelledDialogsEndQuietly) {
    // Cancel is tried at the input dialog, at the save dialog, and at the input dialog of the
    // auto-link command.
    User().CancelFile();
    Click(kAutoanchorButtonId);
    User().ChooseFile(Write("in.htm", "x"));
    User().CancelFile();
    Click(kAnchorHeadingsButtonId);
    User().CancelFile();
    Click(kAutolinkButtonId);
    EXPECT_EQ(TakeBoxes(), Boxes{});
    EXPECT_EQ(State().File.Ext, ".*");  // the last mask set, kept after Cancel
}

TEST_F(RewriteCommands, FullListIsReportedByTheHeadingRun) {
    // Append takes equal entries without merging them, so one pair repeated is enough to fill the
    // list to its limit.
    for (std::size_t i = 0; i < AnchorList::kMaxCount; ++i) {
        State().Anchors.Append({"t", "x"});
    }
    User().ChooseFile(Write("in.htm", "<H1>x</H1><H1>new</H1>"));
    User().ChooseFile("out.htm");
    User().Enter("*");
    Click(kAnchorHeadingsButtonId);
    Boxes boxes = TakeBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    // Only the type of the first box is pinned down here. The run goes on after it and still
    // reports a count.
    EXPECT_EQ(boxes[0].Type, kStop);
    EXPECT_EQ(boxes[1], (Box{"Anchors added:", "    1", kNotice}));
}

const char* const kIntroPage =
    "<H1><A NAME=\"intro\">Intro to HTML</A></H1>\r\n<P>See the Intro.</P>\r\n";

TEST_F(RewriteCommands, AutoLinkExample) {
    AddAnchors({{"page.htm#INTRO", "Intro"}, {"terms.htm#HTML", "HTML"}});
    User().ChooseFile(Write("in.htm", kIntroPage));
    User().ChooseFile("page.htm");
    EnterLinkText("", "(see)");
    Click(kAutolinkButtonId);
    EXPECT_EQ(TakeBoxes(), (Boxes{{"Links added:", "    2", kNotice}}));
    // Of three matches two are linked. The heading's Intro lies in the anchor intro, which is the
    // target page.htm#INTRO itself in other case, so it is skipped; HTML in the same anchor points
    // elsewhere, and its link is placed after the closing </A>, not inside it.
    EXPECT_EQ(Read(PathOf("page.htm")),
              "<H1><A NAME=\"intro\">Intro to HTML</A>\r\n<A "
              "HREF=\"terms.htm#HTML\">(see)</A>\r\n</H1>\r\n<P>See the Intro\r\n<A "
              "HREF=\"page.htm#INTRO\">(see)</A>\r\n.</P>\r\n");
    EXPECT_EQ(State().Options.LinkText, "(see)");
    EXPECT_EQ(User().FileDialogs()[1].InitialName, "in.HTM");
}

TEST_F(RewriteCommands, AutoLinkSuppressesOnlyInsideTheOutputFilesOwnAnchors) {
    // Under another output name the named anchor is not this file's: its text is linked.
    AddAnchors({{"page.htm#INTRO", "Intro"}});
    User().ChooseFile(Write("in.htm", kIntroPage));
    User().ChooseFile("other.htm");
    User().Enter("L");
    Click(kAutolinkButtonId);
    // Both the heading's and the paragraph's Intro are counted. With page.htm as the output the
    // heading's would be skipped.
    EXPECT_EQ(TakeBoxes(), (Boxes{{"Links added:", "    2", kNotice}}));
}

TEST_F(RewriteCommands, AutoLinkOfAnEmptyDocumentAsksNothingMore) {
    User().ChooseFile(Write("empty.htm", ""));
    Click(kAutolinkButtonId);
    EXPECT_EQ(TakeBoxes(), Boxes{});
    // One file dialog means the command stopped after reading the input, before asking for an
    // output name.
    EXPECT_EQ(User().FileDialogs().size(), 1u);
}

TEST_F(RewriteCommands, AutoLinkFailureTakesThePlaceOfTheCount) {
    AddAnchors({{"t", "x"}});
    User().ChooseFile(Write("in.htm", "x"));
    User().ChooseFile(PathOf("no-such-dir/out.htm"));
    User().Enter("L");
    Click(kAutolinkButtonId);
    EXPECT_EQ(TakeBoxes(),
              (Boxes{{"Error in creating file:", PathOf("no-such-dir/out.htm"), kStop}}));
}

// The link text is asked for even though the anchor list is empty; the queued Cancel would
// otherwise be left over and fail the test in TearDown.
TEST_F(RewriteCommands, AutoLinkCancelledLinkTextCreatesNoFile) {
    User().ChooseFile(Write("in.htm", "x"));
    User().ChooseFile("out.htm");
    User().CancelInput("Text for links:");
    Click(kAutolinkButtonId);
    EXPECT_EQ(TakeBoxes(), Boxes{});
    EXPECT_FALSE(std::filesystem::exists(PathOf("out.htm")));
}

}  // namespace
}  // namespace tagloom::test
