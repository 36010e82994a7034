// A small site with one case of each rule, checked as a whole.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "site/check.h"
#include "tests/support/scratch.h"

namespace tagloom::site {
namespace {

// Passed to CheckSite as its page reader. Binary mode keeps the bytes as they are on disk, and a
// file that does not open is reported as ENOENT whatever the cause.
PageBytes ReadWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return {std::nullopt, ENOENT};
    }
    return {std::string(std::istreambuf_iterator<char>(in), {}), 0};
}

class CheckSiteTest : public test::ScratchTest {
  protected:
    // Lays out a root, "site", and a folder beside it, so that links can leave the root and still
    // name an existing file. The folder "empty" has no index page, which makes a link to it a
    // missing file.
    void SetUp() override {
        std::filesystem::create_directories(Dir() / "site/guide");
        std::filesystem::create_directories(Dir() / "site/empty");
        std::filesystem::create_directories(Dir() / "elsewhere");
        // The expected places in the tests count lines and columns in this text, so moving a line
        // break or a link shifts them.
        Make("site/index.html",
             "<!doctype html><title>Home</title>\n"
             "<a href=guide/>guide</a> <a href=guide/setup.htm#Install>install</a>\n"
             "<a href='guide/setup.htm#instal'>typo</a> <a "
             "href=\"guide/setup.htm#INSTALL\">case</a>\n"
             "<a href=gone.html>gone</a> <a href=empty/>empty folder</a>\n"
             "<a href=#top>top</a><a href=#>empty</a><a href=#Top>Top</a>\n"
             "<a href=#missing>missing</a><a href=/guide/setup.htm#old>old name</a>\n"
             "<a href=https://example.org/#nowhere>away</a><a href=mailto:x@example.org>m</a>\n"
             "<img src=logo%20big.png><a href=notes.txt#line>notes</a>\n"
             "<a href=../elsewhere/out.html#there>out</a><a "
             "href=../elsewhere/out.html#none>out</a>\n"
             "<a href=guide/setup.htm#caf%C3%A9>escaped</a>\n");
        Make("site/logo big.png", "png");
        Make("site/notes.txt", "notes");
        Make("site/guide/index.html", "<p id=guide>");
        // Gives three kinds of target: an id, the name of an "a" element and an id with a
        // non-ASCII letter. The name on the "p" is no target, and the link in SHOUT.HTM relies on
        // that.
        Make("site/guide/setup.htm",
             "<h2 id=Install>Install</h2><a name=old></a><p name=notAnchor>"
             "<h3 id=caf\xC3\xA9>x</h3>");
        // Its broken link must go unreported, because the ending does not make it a page.
        Make("site/guide/IGNORED.TXT", "<a href=nothing.html>");
        Make("site/guide/SHOUT.HTM", "<A HREF=\"setup.htm#notAnchor\">no</A>");
        Make("elsewhere/out.html", "<div id=there>");
    }

    // Runs from the scratch folder so that the reported paths are relative, such as
    // "site/index.html", and can be compared with fixed strings. The working directory belongs to
    // the whole process, so it is put back afterwards.
    CheckResult Check(std::vector<std::string> paths, unsigned jobs = 0) {
        std::string before = std::filesystem::current_path();
        std::filesystem::current_path(Dir());
        CheckRequest request{std::move(paths), "site", jobs};
        CheckResult result = CheckSite(request, ReadWhole);
        std::filesystem::current_path(before);
        return result;
    }
};

// One line per broken link, for example "site/index.html:3:1: missing-fragment:
// guide/setup.htm#instal -> #Install"; the arrow appears only when there is a suggestion.
std::string Describe(const BrokenLink& broken) {
    return broken.File + ":" + std::to_string(broken.Place.Line) + ":" +
           std::to_string(broken.Place.Column) + ": " +
           (broken.Why == Reason::MissingFile ? "missing-file: " : "missing-fragment: ") +
           broken.Link + (broken.Suggestion ? " -> " + *broken.Suggestion : "");
}

std::vector<std::string> Describe(const CheckResult& result) {
    std::vector<std::string> lines;
    for (const BrokenLink& broken : result.Broken) {
        lines.push_back(Describe(broken));
    }
    return lines;
}

TEST_F(CheckSiteTest, FindsEveryKindOfBrokenLinkInPageAndSourceOrder) {
    CheckResult result = Check({"site/"});
    // The guide folder sorts before index.html. "#top", "#Top" and the empty "#" are absent
    // because they need no target in the page, and so is the fragment on notes.txt, which is not a
    // page.
    std::vector<std::string> expected = {
        "site/guide/SHOUT.HTM:1:1: missing-fragment: setup.htm#notAnchor",
        "site/index.html:3:1: missing-fragment: guide/setup.htm#instal -> #Install",
        "site/index.html:3:43: missing-fragment: guide/setup.htm#INSTALL -> #Install",
        "site/index.html:4:1: missing-file: gone.html",
        "site/index.html:4:28: missing-file: empty/",
        "site/index.html:6:1: missing-fragment: #missing",
        "site/index.html:9:44: missing-fragment: ../elsewhere/out.html#none",
    };
    EXPECT_EQ(Describe(result), expected);
    EXPECT_TRUE(result.Failures.empty());
    EXPECT_EQ(result.PagesRead, 5u);  // four found and the one outside they link to
    // The index has 18 links, the image included. Taking off the https and mailto ones leaves 16,
    // and SHOUT.HTM adds one.
    EXPECT_EQ(result.LinksChecked, 17u);
    EXPECT_EQ(result.LinksElsewhere, 2u);
}

TEST_F(CheckSiteTest, GivesTheSameResultOnAnyNumberOfThreads) {
    // Enough pages that the threads overlap, each linking the next one's targets.
    std::filesystem::create_directories(Dir() / "site/many");
    // Each page has one good link, one to a missing fragment and one to a missing file; the last
    // page links back to p0.
    for (int i = 0; i < 60; ++i) {
        std::string next = std::to_string((i + 1) % 60);
        Make("site/many/p" + std::to_string(i) + ".html",
             "<p id=t" + std::to_string(i) + "><a href=p" + next + ".html#t" + next +
                 "></a><a href=p" + next + ".html#u" + next + "></a><a href=q" + next + ".html>");
    }
    std::vector<std::string> one = Describe(Check({"site"}, 1));
    // The 7 from the fixture, and two for each of the 60 pages.
    EXPECT_EQ(one.size(), 7u + 120u);
    for (unsigned jobs : {2u, 7u, 64u}) {
        EXPECT_EQ(Describe(Check({"site"}, jobs)), one) << jobs << " threads";
    }
}

TEST_F(CheckSiteTest, ReadsAPageReachedTwiceOnceAndTellsWhatCannotBeRead) {
    // setup.htm is reached by name, through its folder and by a path with "./", yet counts once
    // beside index.html and SHOUT.HTM. The missing path becomes a failure without stopping the
    // others.
    CheckResult result =
        Check({"site/guide/setup.htm", "site/guide", "nowhere", "site/guide/./setup.htm"});
    EXPECT_EQ(result.PagesRead, 3u);
    ASSERT_EQ(result.Failures.size(), 1u);
    EXPECT_EQ(result.Failures[0].Path, "nowhere");
    EXPECT_EQ(result.Failures[0].Error, ENOENT);
    EXPECT_EQ(Describe(result),
              std::vector<std::string>{
                  "site/guide/SHOUT.HTM:1:1: missing-fragment: setup.htm#notAnchor"});
}

TEST_F(CheckSiteTest, CleanSiteHasNothingBroken) {
    // Naming a single page does not bring in its folder, or the broken link in SHOUT.HTM would
    // show up.
    CheckResult result = Check({"site/guide/setup.htm", "elsewhere"});
    EXPECT_TRUE(result.Broken.empty());
    EXPECT_TRUE(result.Failures.empty());
    EXPECT_EQ(result.PagesRead, 2u);
}

TEST(IsPageName, TakesHtmlAndHtmInAnyLetterCase) {
    EXPECT_TRUE(IsPageName("a.html"));
    EXPECT_TRUE(IsPageName("A.HTM"));
    // Only the ending counts, so nothing need stand before the dot, but the dot itself is
    // required.
    EXPECT_TRUE(IsPageName(".HtMl"));
    EXPECT_FALSE(IsPageName("a.htmlx"));
    EXPECT_FALSE(IsPageName("a.txt"));
    EXPECT_FALSE(IsPageName("html"));
}

}  // namespace
}  // namespace tagloom::site
