// Pages that follow their files, against the real browser, headless: every way of saving
// reloads once, a linked file's change reloads, anything else does not. Waits are bounded.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "preview/preview.h"
#include "tests/support/real_browser.h"
#include "tests/support/scratch.h"

namespace tagloom::preview {
namespace {

namespace fs = std::filesystem;
using tagloom::test::ScratchTest;

constexpr int kPatience = 30000;  // ms; a loaded machine may be slow, a hang is not

void WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        ASSERT_GT(n, 0);
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

// The ways editors save a file.
void RenameOver(const std::string& path, const std::string& bytes) {
    std::string temporary = path + ".new~";
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    WriteAll(fd, bytes);
    ::close(fd);
    ASSERT_EQ(::rename(temporary.c_str(), path.c_str()), 0);
}

void TruncateAndRewrite(const std::string& path, const std::string& bytes) {
    int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC);
    ASSERT_GE(fd, 0);
    // In pieces, as a writer with a buffer does.
    std::size_t half = bytes.size() / 2;
    WriteAll(fd, std::string_view(bytes).substr(0, half));
    WriteAll(fd, std::string_view(bytes).substr(half));
    ::close(fd);
}

void DeleteAndCreate(const std::string& path, const std::string& bytes) {
    ASSERT_EQ(::unlink(path.c_str()), 0);
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    ASSERT_GE(fd, 0);
    WriteAll(fd, bytes);
    ::close(fd);
}

class Following : public ScratchTest {
  protected:
    void SetUp() override {
        fs::create_directories(Dir() / "img");
        Make("style.css", "p { color: black }");
        Make("img/pic.svg", "<svg xmlns='http://www.w3.org/2000/svg'/>");
        Make("unrelated.css", "p { color: red }");
        page = Make("page.htm", Page("first"));
        other = Make("other.htm", "<p>other");
        devtools::BrowserOptions options;
        options.Program = tagloom::test::RealBrowserProgram();
        options.Headless = true;
        options.ShowOutput = std::getenv("TAGLOOM_BROWSER_OUTPUT") != nullptr;
        std::string error;
        shown = Preview::Start(options, {page, other}, error);
        ASSERT_TRUE(shown) << "cannot start " << options.Program << ": " << error
                           << " (scripts/deps test installs chromium)";
        shown->OnShown = [this](const std::string& file) { first.push_back(file); };
        shown->OnReloaded = [this](const std::string& file, const std::vector<std::string>& why) {
            reloads.push_back({file, why});
        };
        ASSERT_TRUE(
            shown->PumpUntil([&] { return first.size() == 2 || !shown->Running(); }, kPatience))
            << "the browser did not show both pages";
        ASSERT_EQ(first.size(), 2u);
    }

    static std::string Page(const std::string& text) {
        return "<link rel=stylesheet href=style.css><img src=img/pic.svg><p>" + text;
    }

    // Waits for reload number `count` and checks that there is no other.
    void ExpectReloads(std::size_t count, const std::string& what) {
        EXPECT_TRUE(shown->PumpUntil([&] { return reloads.size() >= count; }, kPatience))
            << what << ": no reload";
        EXPECT_EQ(reloads.size(), count) << what;
    }

    std::string Text(const std::string& file) {
        std::optional<devtools::BrowserResult> result;
        shown->Client().Evaluate(shown->TabOf(file), "document.body.textContent",
                                 [&](const devtools::BrowserResult& r) { result = r; });
        EXPECT_TRUE(shown->PumpUntil([&] { return result.has_value(); }, kPatience));
        return result ? result->Text : "(no reply)";
    }

    struct Reload {
        std::string File;
        std::vector<std::string> Changed;
    };
    std::string page;
    std::string other;
    std::vector<std::string> first;  // the files shown, in the order they first loaded
    std::unique_ptr<Preview> shown;
    std::vector<Reload> reloads;
};

TEST_F(Following, EveryWayOfSavingReloadsOnce) {
    struct Save {
        const char* Way;
        void (*Write)(const std::string&, const std::string&);
    };
    const Save saves[] = {
        {"rename over", RenameOver},
        {"truncate and rewrite", TruncateAndRewrite},
        {"delete and create", DeleteAndCreate},
    };
    std::size_t count = 0;
    for (const Save& save : saves) {
        std::string text = std::string("saved by ") + save.Way;
        save.Write(page, Page(text));
        ExpectReloads(++count, save.Way);
        EXPECT_EQ(Text(page), text) << save.Way;
        EXPECT_EQ(reloads.back().File, page);
        EXPECT_EQ(reloads.back().Changed, std::vector<std::string>{page}) << save.Way;
    }
    // A last save shows that none of the earlier ones reloaded again later.
    RenameOver(page, Page("last"));
    ExpectReloads(++count, "the last save");
    EXPECT_EQ(Text(page), "last");
}

TEST_F(Following, LinkedFilesReloadTheirPageAndOthersDoNot) {
    std::string style = PathOf("style.css");
    RenameOver(style, "p { color: blue }");
    ExpectReloads(1, "the stylesheet");
    EXPECT_EQ(reloads.back().File, page);
    EXPECT_EQ(reloads.back().Changed, std::vector<std::string>{style});
    TruncateAndRewrite(PathOf("img/pic.svg"), "<svg xmlns='http://www.w3.org/2000/svg'></svg>");
    ExpectReloads(2, "the image in a folder below");
    // Neither a file the page does not link nor one no page shows reloads anything: the
    // next reload is the page's own, for its own change alone.
    RenameOver(PathOf("unrelated.css"), "p { color: green }");
    Make("new.htm", "<p>new");
    RenameOver(page, "<link rel=stylesheet href=unrelated.css><p>relinked");
    ExpectReloads(3, "the page");
    EXPECT_EQ(reloads.back().Changed, std::vector<std::string>{page});
    // What the page links now is followed from its reload on; the old stylesheet is not.
    RenameOver(style, "p { color: black }");
    RenameOver(PathOf("unrelated.css"), "p { color: navy }");
    ExpectReloads(4, "the newly linked stylesheet");
    EXPECT_EQ(reloads.back().Changed, std::vector<std::string>{PathOf("unrelated.css")});
    for (const Reload& reload : reloads) {
        EXPECT_EQ(reload.File, page);  // the other tab never reloaded
    }
}

TEST_F(Following, ATabFollowsThePageThePersonWentTo) {
    std::string next = Make("next.htm", "<p>next");
    shown->Client().Navigate(shown->TabOf(other), next);  // as a click on a link does
    ASSERT_TRUE(shown->PumpUntil([&] { return first.size() == 3; }, kPatience));
    EXPECT_EQ(first.back(), next);
    RenameOver(other, "<p>other, no longer shown");
    RenameOver(next, "<p>next, saved");
    ExpectReloads(1, "the page gone to");
    EXPECT_EQ(reloads.back().File, next);
    EXPECT_EQ(reloads.back().Changed, std::vector<std::string>{next});
    EXPECT_EQ(Text(next), "next, saved");
}

TEST_F(Following, TheBrowsersEndEndsItAndTakesItsProfile) {
    std::string profile = shown->Client().Process().ProfileDirectory();
    ASSERT_TRUE(fs::exists(profile));
    ASSERT_EQ(::kill(shown->Client().Process().Pid(), SIGTERM), 0);
    ASSERT_TRUE(shown->PumpUntil([&] { return !shown->Running(); }, kPatience));
    EXPECT_FALSE(fs::exists(profile));
    RenameOver(page, Page("after the end"));  // nothing left to reload, nothing fails
    shown->PollOnce(0);
    EXPECT_TRUE(reloads.empty());
}

}  // namespace
}  // namespace tagloom::preview
