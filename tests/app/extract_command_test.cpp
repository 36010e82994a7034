#include <memory>

#include "app/viewer_commands.h"
#include "tests/app/scenario.h"
#include "tests/app/test_browser.h"
#include "win/api.h"
#include "win/dialog.h"

namespace tagloom::test {
namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

const char* kPage = "<HTML><A NAME=\"one\">One</A> and <A NAME=\"two\">Two</A></HTML>";
const char* kCaption = "Extract anchors from clipboard";

class ExtractCommand : public Scenario {
  protected:
    // The base fixture is set up first because State() is used right after it. Tests without a
    // browser undo both the window and the path set here.
    void SetUp() override {
        Scenario::SetUp();
        browser_ = std::make_unique<TestBrowser>();
        State().Viewer.ViewerPathname = TestBrowser::kPathname;
        browser_->Address = "http://example.test/page.htm";
        State().ViewerWindow = browser_->MakeWindow();
    }
    // Accepts the proposed text as it is, after noting it.
    void Accept(std::string* proposed) {
        // The text is written through the pointer while the dialog is open, so the caller's string
        // must live until the click returns.
        User().Answer(
            {kCaption,
             [proposed](win::HWND dlg) { *proposed = win::GetDlgItemText(dlg, win::kInputEditId); },
             {},
             win::IDOK});
    }
    std::unique_ptr<TestBrowser> browser_;
};

TEST_F(ExtractCommand, TheBrowsersAddressBecomesThePrefixAndThePageTextComesBack) {
    AddAnchors({{"x#0", "zero"}});
    PutClipboard(kPage);
    std::string proposed;
    Accept(&proposed);
    Click(kExtractButtonId);
    EXPECT_EQ(proposed, "http://example.test/page.htm");
    EXPECT_EQ(AnchorPairs(), (Pairs{{"x#0", "zero"},
                                    {"http://example.test/page.htm#one", "One"},
                                    {"http://example.test/page.htm#two", "Two"}}));
    // The number is the total of 3 with the earlier anchor, not the 2 just found.
    EXPECT_EQ(TakeBoxes(), (Boxes{{"Anchors extracted", "    3", kNotice}}));
    EXPECT_EQ(Label(kCountLabelId), "3");
    EXPECT_EQ(ClipboardText(), kPage);  // not the address
}

TEST_F(ExtractCommand, ATypedNameAtTheFieldsLimitFillsATarget) {
    PutClipboard(kPage);
    User().Enter("/web/index.htm", kCaption);
    Click(kExtractButtonId);
    EXPECT_EQ(AnchorPairs()[0].first, "/web/index.htm#one");
    TakeBoxes();

    // Cleared so that entry 0 comes from the second run.
    State().Anchors.Clear();
    User().Enter(std::string(300, 'a'), kCaption);  // the field takes 254
    Click(kExtractButtonId);
    // A target holds 255 characters: 254 from the field and the hash fill it, so nothing of the
    // name one is left.
    EXPECT_EQ(AnchorPairs()[0].first, std::string(kMaxAddress, 'a') + "#");
    EXPECT_EQ(AnchorPairs()[0].first.size(), 255u);
    TakeBoxes();
}

TEST_F(ExtractCommand, NoTextOnTheClipboardDoesNothing) {
    // No text format and an empty text are treated alike, and no input dialog opens for either.
    for (const std::optional<std::string>& text :
         {std::optional<std::string>{}, std::optional<std::string>{""}}) {
        PutClipboard(text);
        Click(kExtractButtonId);
        EXPECT_EQ(TakeBoxes(), Boxes{});
        EXPECT_EQ(State().Anchors.Count(), 0u);
    }
    // Nor a clipboard that another program holds open.
    PutClipboard(kPage);
    ASSERT_TRUE(win::OpenClipboard(OtherProgramWindow()));
    Click(kExtractButtonId);
    win::CloseClipboard();
    EXPECT_EQ(TakeBoxes(), Boxes{});
}

TEST_F(ExtractCommand, CancelPutsThePageTextBack) {
    PutClipboard(kPage);
    User().CancelInput(kCaption);
    Click(kExtractButtonId);
    EXPECT_EQ(State().Anchors.Count(), 0u);
    EXPECT_EQ(ClipboardText(), kPage);
    EXPECT_EQ(TakeBoxes(), Boxes{});
}

TEST_F(ExtractCommand, WithNoBrowserTheFieldStartsEmptyAfterItsMessage) {
    State().ViewerWindow = 0;
    State().Viewer.ViewerPathname = "";  // no message at all
    PutClipboard(kPage);
    // A value the dialog would not propose, so the check for an empty string also proves that the
    // dialog opened.
    std::string proposed = "unset";
    Accept(&proposed);
    Click(kExtractButtonId);
    EXPECT_EQ(proposed, "");
    EXPECT_EQ(AnchorPairs()[0].first, "#one");
    EXPECT_EQ(TakeBoxes(), (Boxes{{"Anchors extracted", "    2", kNotice}}));

    State().Viewer.ViewerPathname = "/no/such/browser";
    // The page text is still on the clipboard after the first run, so the same two anchors are
    // added again and the total becomes 4.
    Accept(&proposed);
    Click(kExtractButtonId);
    EXPECT_EQ(proposed, "");
    EXPECT_EQ(TakeBoxes(), (Boxes{{"Viewer not found:", "/no/such/browser", kStop},
                                  {"Anchors extracted", "    4", kNotice}}));
}

TEST_F(ExtractCommand, NoMemoryToPutThePageBackAddsNothing) {
    State().ViewerWindow = 0;
    State().Viewer.ViewerPathname = "";
    // The padding makes the page longer than the 500 bytes to spare. One block takes page.size() +
    // 1 bytes and leaves 499, so a second copy of over 1000 bytes cannot be allocated.
    std::string page = std::string(kPage) + std::string(1000, ' ');
    PutClipboard(page);
    LimitGlobalMemory(page.size() + 500);  // the clipboard's block and not a second one
    User().Enter("/web/x.htm", kCaption);
    Click(kExtractButtonId);
    EXPECT_EQ(TakeBoxes(), (Boxes{{"Insufficient memory", "", kStop, true}}));
    // The command gives up without adding anchors, even though a name was entered.
    EXPECT_EQ(State().Anchors.Count(), 0u);
}

}  // namespace
}  // namespace tagloom::test
