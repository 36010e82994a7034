/*
 * Moves the anchor list in and out of the program: to and from a file, to and from the clipboard,
 * and out to an HTML page. The file and the clipboard use the same record form, two quoted fields,
 * a comma and CR LF, and reading either one appends to the list. Tests queue the dialog answers,
 * click a button, then compare list, labels, boxes and the bytes written. Many also check what
 * must stay as it was after a cancel or a failure.
 */
#include <string>
#include <utility>
#include <vector>

#include "app/exchange_commands.h"
#include "tests/app/scenario.h"
#include "win/api.h"
#include "win/front_end.h"

namespace tagloom::test {
namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

class ExchangeCommands : public Scenario {
  protected:
    // Stops one short of the maximum, so exactly one more anchor fits: with room for 16380 it
    // leaves 16379. Anchors already in the list count towards that. The appended pairs are
    // identical, so the loop relies on Append keeping duplicates.
    void FillListUpToOneFree() {
        while (State().Anchors.Count() + 1 < AnchorList::kMaxCount) {
            State().Anchors.Append({"t", "x"});
        }
    }
    // Needs at least one dialog to have been shown, since back() on an empty list is undefined.
    const win::FileDialogRequest& LastFileDialog() { return User().FileDialogs().back(); }
};

TEST_F(ExchangeCommands, SaveThenLoadAppendsWhatQuotesAndCommasLeave) {
    AddAnchors({{"index.htm#Intro", "Introduction"},
                {"", "no target"},
                {"q.htm#q", "say \"hi, there\" now"}});
    User().ChooseFile("list");  // the dialog adds the mask's extension
    Click(kSaveButtonId);
    std::string path = PathOf("list.anc");
    EXPECT_EQ(LastFileDialog().Kind, win::FileDialogKind::Save);
    EXPECT_EQ(LastFileDialog().Caption, "File Save As");
    EXPECT_EQ(LastFileDialog().InitialName, "*.ANC");
    EXPECT_EQ(TakeBoxes(), (Boxes{{"Anchors saved in file:", path, kNotice, false}}));
    // Inner quotes are written as they are, with no escape, so the third record cannot be read
    // back unchanged.
    EXPECT_EQ(Read(path),
              "\"index.htm#Intro\",\"Introduction\"\r\n"
              "\"\",\"no target\"\r\n"
              "\"q.htm#q\",\"say \"hi, there\" now\"\r\n");
    EXPECT_EQ(Label(kStatusLabelId), path);
    EXPECT_EQ(Label(kCountLabelId), "");  // saving does not change the list

    // Changed so that the load command has to set its own mask. The base name list is left from
    // the save, hence the proposal list.ANC.
    State().File.Ext = ".*";
    User().ChooseFile(path);
    Click(kLoadButtonId);
    EXPECT_EQ(LastFileDialog().Kind, win::FileDialogKind::Open);
    EXPECT_EQ(LastFileDialog().InitialName, "list.ANC");
    EXPECT_EQ(TakeBoxes(), Boxes{});
    // Loading appends. The inner quotes only flip quoting, and the comma they leave
    // outside quotes ends the text early.
    EXPECT_EQ(AnchorPairs(), (Pairs{{"index.htm#Intro", "Introduction"},
                                    {"", "no target"},
                                    {"q.htm#q", "say \"hi, there\" now"},
                                    {"index.htm#Intro", "Introduction"},
                                    {"", "no target"},
                                    {"q.htm#q", "say hi"}}));
    EXPECT_EQ(Label(kCountLabelId), "6");
}

TEST_F(ExchangeCommands, SavingAnEmptyListReplacesTheFileWithAnEmptyOne) {
    std::string path = Write("old.anc", "\"a\",\"b\"\r\n");
    User().ChooseFile(path);
    User().AnswerQuestion(win::IDYES);
    Click(kSaveButtonId);
    EXPECT_EQ(TakeBoxes(),
              (Boxes{ReplaceQuestion(path), {"Anchors saved in file:", path, kNotice, false}}));
    // The old record is gone, so the file was truncated even though there was nothing to write.
    EXPECT_EQ(Read(path), "");
}

TEST_F(ExchangeCommands, LoadReadsAHandEditedFileThroughItsTraps) {
    // Each line tries one departure from the saved form. The lone comma gives an empty target, and
    // its text is then taken from the next line, so moved.htm becomes a text and Moved is ignored
    // as a third field. After the TAB, bed starts a record of its own with an empty text.
    std::string path = Write("edited.anc",
                             "index.htm#a, Intro\r\n"         // unquoted, space after comma
                             "before.htm ,After\r\n"          // space before the comma stays
                             "\"tab.htm\",\"Tab\tbed\"\r\n"   // a TAB ends the record
                             "\"a.htm\",\"A\",\"third\"\r\n"  // a third field is ignored
                             "\r\n"                           // a blank line adds nothing
                             ",\r\n"                          // a lone comma ...
                             "\"moved.htm\",\"Moved\"\r\n"    // ... moves this line along
                             "\"last.htm\",\"Last\"");        // no CR LF at the end
    AddAnchors({{"kept.htm", "Kept"}});
    User().ChooseFile(path);
    Click(kLoadButtonId);
    EXPECT_EQ(AnchorPairs(), (Pairs{{"kept.htm", "Kept"},
                                    {"index.htm#a", "Intro"},
                                    {"before.htm ", "After"},
                                    {"tab.htm", "Tab"},
                                    {"bed", ""},
                                    {"a.htm", "A"},
                                    {"", "moved.htm"},
                                    {"last.htm", "Last"}}));
    // Seven records come from the file and one anchor was there before.
    EXPECT_EQ(Label(kCountLabelId), "8");
    EXPECT_EQ(TakeBoxes(), Boxes{});
}

TEST_F(ExchangeCommands, LoadCancelledOrUnreadable) {
    AddAnchors({{"a", "b"}});
    User().CancelFile();
    Click(kLoadButtonId);
    EXPECT_EQ(State().File.Ext, ".ANC");  // the mask stays after Cancel
    // Cancel ends the command before either label is written, so both are still blank. The missing
    // file below behaves differently: it refreshes the count.
    EXPECT_EQ(Label(kCountLabelId), "");
    EXPECT_EQ(Label(kStatusLabelId), "");

    User().ChooseFile(PathOf("missing.anc"));
    Click(kLoadButtonId);
    EXPECT_EQ(State().Anchors.Count(), 1u);
    EXPECT_EQ(Label(kCountLabelId), "1");  // refreshed all the same
    EXPECT_EQ(TakeBoxes(), Boxes{});
}

TEST_F(ExchangeCommands, WriteFailuresSayErrorInCreatingFile) {
    // A regular file used as a directory makes creation fail whatever rights the test runs with.
    Write("plain", "a regular file");
    struct Case {
        int command;
        std::string path;
    } cases[] = {
        {kSaveButtonId, "/dev/full"},  // created, but no write succeeds
        {kToHtmlButtonId, "/dev/full"},
        {kSaveButtonId, PathOf("plain/list.anc")},  // cannot be created
        {kToHtmlButtonId, PathOf("plain/page.htm")},
    };
    AddAnchors({{"index.htm#Intro", "Introduction"}});
    for (const Case& c : cases) {
        User().ChooseFile(c.path);
        Click(c.command);
        EXPECT_EQ(TakeBoxes(), (Boxes{{"Error in creating file:", c.path, kStop, false}}))
            << c.command << " " << c.path;
        // The label shows the chosen path even though the command failed.
        EXPECT_EQ(Label(kStatusLabelId), c.path);
    }
}

TEST_F(ExchangeCommands, ListPageOfOneAnchorAndOfNone) {
    AddAnchors({{"index.htm#Intro", "Introduction"}, {"", "no target"}});
    User().ChooseFile("page");
    Click(kToHtmlButtonId);
    std::string path = PathOf("page.htm");
    EXPECT_EQ(LastFileDialog().Kind, win::FileDialogKind::Save);
    EXPECT_EQ(LastFileDialog().InitialName, "*.HTM");
    EXPECT_EQ(TakeBoxes(), (Boxes{{"HTML file created:", path, kNotice, false}}));
    EXPECT_EQ(Read(path),
              "<ul>\r\n"
              "<li><a href=\"index.htm#Intro\">Introduction</a>\r\n"
              "<li><a href=\"\">no target</a>\r\n"
              "</ul>\r\n");
    EXPECT_EQ(State().Anchors.Count(), 2u);
    EXPECT_EQ(Label(kCountLabelId), "");  // the list is not changed

    // Emptied so that the second page holds nothing but the list tags. The file from the first run
    // is still there, hence the question.
    Click(kDeleteButtonId);
    User().ChooseFile(path);
    User().AnswerQuestion(win::IDYES);
    Click(kToHtmlButtonId);
    EXPECT_EQ(LastFileDialog().InitialName, "*.HTM");  // "*" again, not the last name
    EXPECT_EQ(TakeBoxes(),
              (Boxes{ReplaceQuestion(path), {"HTML file created:", path, kNotice, false}}));
    EXPECT_EQ(Read(path), "<ul>\r\n</ul>\r\n");
}

TEST_F(ExchangeCommands, ListPageCancelledLeavesItsMaskForTheNextDialog) {
    std::string page = Write("index.htm", "");
    User().ChooseFile(page);
    // Reads the page first, so that the status label and the file name hold something the
    // cancelled dialog could disturb.
    Click(kAnchorsButtonId);
    TakeBoxes();
    User().CancelFile();
    Click(kToHtmlButtonId);
    // The mask is set before the dialog opens and survives Cancel, while the status label keeps
    // the last file used. The save command after it must put in its own .ANC.
    EXPECT_EQ(State().File.Name, "*");
    EXPECT_EQ(State().File.Ext, ".HTM");
    EXPECT_EQ(Label(kStatusLabelId), page);
    User().CancelFile();
    Click(kSaveButtonId);
    EXPECT_EQ(LastFileDialog().InitialName, "*.ANC");
    EXPECT_EQ(TakeBoxes(), Boxes{});
}

TEST_F(ExchangeCommands, CopyThenPasteThroughTheClipboard) {
    // A record takes its two fields plus seven bytes: four quotes, a comma, CR and LF. Here that
    // is 10 + 20 + 7 = 37, so two records and the zero byte need 75.
    Pairs anchors{{"0123456789", "abcdefghijklmnopqrst"}, {"9876543210", "ABCDEFGHIJKLMNOPQRST"}};
    AddAnchors(anchors);
    PutClipboard("before");
    const std::size_t held = 7;    // the desktop's limit counts "before" and its zero too
    // One byte short of what is needed.
    LimitGlobalMemory(held + 74);  // the text needs 1 + 2 * 37 bytes
    Click(kCopyButtonId);
    EXPECT_EQ(TakeBoxes(), (Boxes{{"Insufficient memory", "", kStop, true}}));
    // The old text survives because the new block is obtained before the clipboard is emptied.
    // Emptying first would lose it when memory runs out.
    EXPECT_EQ(ClipboardText(), "before");

    // The old text still takes up its seven bytes while the new block is allocated, so they belong
    // in the limit here too.
    LimitGlobalMemory(held + 75);
    Click(kCopyButtonId);
    EXPECT_EQ(TakeBoxes(), (Boxes{{"Anchors copied", "", kNotice, true}}));
    EXPECT_EQ(ClipboardText(),
              "\"0123456789\",\"abcdefghijklmnopqrst\"\r\n"
              "\"9876543210\",\"ABCDEFGHIJKLMNOPQRST\"\r\n");

    // As the transfer window does it: "&Delete" and "&Paste >" sent to the main window.
    SendCommand(kDeleteButtonId);
    SendCommand(kPasteButtonId);
    EXPECT_EQ(AnchorPairs(), anchors);
    EXPECT_EQ(Label(kCountLabelId), "2");
    // Pasting leaves the clipboard as it was, so a second paste adds the same two anchors again.
    Click(kPasteButtonId);
    EXPECT_EQ(State().Anchors.Count(), 4u);  // pasting appends
    EXPECT_EQ(Label(kCountLabelId), "4");
    EXPECT_EQ(TakeBoxes(), Boxes{});
}

TEST_F(ExchangeCommands, CopyOfAnEmptyListLeavesAnEmptyText) {
    PutClipboard("before");
    Click(kCopyButtonId);
    EXPECT_EQ(TakeBoxes(), (Boxes{{"Anchors copied", "", kNotice, true}}));
    // An empty string and not a missing one: the clipboard was emptied and given a text of length
    // zero.
    EXPECT_EQ(ClipboardText(), "");
    Click(kPasteButtonId);  // an empty text reads as nothing
    EXPECT_EQ(State().Anchors.Count(), 0u);
    EXPECT_EQ(Label(kCountLabelId), "0");
    EXPECT_EQ(TakeBoxes(), Boxes{});
}

TEST_F(ExchangeCommands, ClipboardHeldByAnotherProgram) {
    AddAnchors({{"a.htm", "A"}});
    PutClipboard("\"b.htm\",\"B\"\r\n");
    // While another window has the clipboard open, the program's own attempts to open it fail. It
    // stays open over both clicks and is closed before the contents are checked.
    ASSERT_TRUE(win::OpenClipboard(OtherProgramWindow()));
    Click(kCopyButtonId);
    EXPECT_EQ(TakeBoxes(), (Boxes{{"Could not open clipboard", "", kStop, false}}));
    Click(kPasteButtonId);
    EXPECT_EQ(TakeBoxes(), Boxes{});  // pasting says nothing
    EXPECT_EQ(State().Anchors.Count(), 1u);
    // The count is refreshed even though nothing could be pasted.
    EXPECT_EQ(Label(kCountLabelId), "1");
    win::CloseClipboard();
    EXPECT_EQ(ClipboardText(), "\"b.htm\",\"B\"\r\n");
}

TEST_F(ExchangeCommands, PasteOfNoTextAddsNothing) {
    AddAnchors({{"a.htm", "A"}});
    // No text format at all, as opposed to the empty text in the copy test above.
    PutClipboard(std::nullopt);
    Click(kPasteButtonId);
    EXPECT_EQ(State().Anchors.Count(), 1u);
    EXPECT_EQ(Label(kCountLabelId), "1");
    EXPECT_EQ(TakeBoxes(), Boxes{});
}

TEST_F(ExchangeCommands, CopyStopsAtTheClipboardLimit) {
    // 1 + 126 * (255 + 255 + 7) + (255 + 130 + 7) = 65,535 bytes with the zero byte.
    auto fill = [&](std::size_t lastText) {
        // Cleared first because the helper runs twice, and leftovers would spoil the byte count.
        State().Anchors.Clear();
        for (int i = 0; i < 126; ++i) {
            State().Anchors.Append({std::string(255, 't'), std::string(255, 'x')});
        }
        State().Anchors.Append({std::string(255, 't'), std::string(lastText, 'x')});
    };
    fill(130);
    PutClipboard("before");
    Click(kCopyButtonId);
    EXPECT_EQ(TakeBoxes(), (Boxes{{"Anchors copied", "", kNotice, true}}));
    ASSERT_TRUE(ClipboardText().has_value());
    // The size leaves out the zero byte, which makes up the full 65,535.
    EXPECT_EQ(ClipboardText()->size(), 65534u);

    // Put back so that the check below can tell an untouched clipboard from one still holding the
    // first copy.
    PutClipboard("before");
    // One more character makes 65,536 bytes with the zero. The length is refused with its own
    // message, not the one for lack of memory.
    fill(131);  // one byte too many
    Click(kCopyButtonId);
    EXPECT_EQ(TakeBoxes(), (Boxes{{"Anchor list too long for clipboard", "", kStop, true}}));
    EXPECT_EQ(ClipboardText(), "before");
    // The return value tells a caller that the copy failed. The call shows the box again, so it is
    // taken away afterwards.
    EXPECT_FALSE(PutAnchorsOnClipboard(State()));
    TakeBoxes();
}

TEST_F(ExchangeCommands, LoadAndPasteIntoAFullListSayItOnce) {
    // Three records for one free place: the first fills it, and the other two must lead to one
    // message, not two. The same bytes serve the file and the clipboard.
    std::string records = "\"a\",\"1\"\r\n\"b\",\"2\"\r\n\"c\",\"3\"\r\n";
    std::string path = Write("three.anc", records);
    PutClipboard(records);
    for (int command : {kLoadButtonId, kPasteButtonId}) {
        FillListUpToOneFree();
        if (command == kLoadButtonId) {
            User().ChooseFile(path);
        }
        Click(command);
        EXPECT_EQ(TakeBoxes(),
                  (Boxes{{"Anchor list full; no more anchors were added:", "16380", kStop, false}}))
            << command;
        // The last place holds the first record, so records are taken in order until the list is
        // full.
        EXPECT_EQ(State().Anchors.At(AnchorList::kMaxCount - 1).Target(), "a");
        EXPECT_EQ(Label(kCountLabelId), "16380");
        // Empties the list so that the next pass fills it afresh. The clipboard text is not
        // touched by this.
        Click(kDeleteButtonId);
    }
}

}  // namespace
}  // namespace tagloom::test
