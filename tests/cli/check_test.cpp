// tagloom check and tagloom targets run as processes: reports, exit statuses, formats.

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/cli/run_tagloom.h"
#include "tests/support/scratch.h"

namespace tagloom {
namespace {

using test::Invocation;
using test::Result;

// Builds two small sites in a scratch folder, runs tagloom over them as a process, and compares
// its exit status, standard output and standard error with fixed text. One site holds broken links
// of two kinds, the other none. SetUp writes both before each test, so a test may add pages of its
// own without touching another's. The tests share the exact bytes of these pages: line and column
// numbers, link counts and suggestions all follow from them.
class Check : public test::ScratchTest {
  protected:
    void SetUp() override {
        std::filesystem::create_directories(Dir() / "site/docs");
        std::filesystem::create_directories(Dir() / "clean");
        // The second line starts with a tab to test column counting. The tab advances to column 9,
        // where the first tag is reported; that link and the blank after it take 40 characters, so
        // the next tag is at 49.
        Make("site/index.html",
             "<a href=docs/>docs</a>\n"
             "\t<a href='docs/use.html#Setup'>setup</a> <a href=\"docs/use.html#setpu\">typo</a>\n"
             "<img src=\"/missing.png\"><a href=\"https://example.org/#x\">away</a>\n");
        Make("site/docs/index.html", "<h1 id=top-of-docs>Docs</h1>");
        // The id is "setup" in small letters, so "#Setup" and "#setpu" in index.html both miss it
        // and both get it as the suggestion. The page's own link to it is the only sound fragment
        // link in the site.
        Make("site/docs/use.html",
             "<h2 id=setup>Setting up</h2>\n<a name=Setup_old href='#setup'>old</a>");
        // No element is called "top", yet "#top" counts as found, as HTML lets it mean the top of
        // the page.
        Make("clean/a.html", "<a href=b.html#b>b</a><a href=#top>top</a>");
        Make("clean/b.html", "<p id=b>");
    }
    Result Start(std::vector<std::string> args) const {
        return test::RunTagloom(Invocation{std::move(args), {}, Dir().string(), {}, -1, {}, {}, -1});
    }
};

TEST_F(Check, TellsEachBrokenLinkAsACompilerWouldAndExitsWithThree) {
    Result result = Start({"check", "--root", "site", "site"});
    EXPECT_EQ(result.Status, 3);
    EXPECT_EQ(result.Out,
              "site/index.html:2:9: missing-fragment: docs/use.html#Setup"
              " (did you mean \"#setup\"?)\n"
              "site/index.html:2:49: missing-fragment: docs/use.html#setpu"
              " (did you mean \"#setup\"?)\n"
              "site/index.html:3:1: missing-file: /missing.png\n");
    // The five are docs/, the two links to use.html, the image and "#setup" inside use.html. The
    // https link is not among them.
    EXPECT_EQ(result.Err, "tagloom: 3 pages read, 5 links checked, 3 broken\n");
}

TEST_F(Check, WritesOneJsonObjectPerBrokenLink) {
    // Only index.html is named, yet links into docs/use.html are still judged by the ids there.
    Result result = Start({"check", "--format=json", "--root=site", "site/index.html"});
    EXPECT_EQ(result.Status, 3);
    std::istringstream lines(result.Out);
    std::vector<nlohmann::json> objects;
    for (std::string line; std::getline(lines, line);) {
        objects.push_back(nlohmann::json::parse(line));
    }
    ASSERT_EQ(objects.size(), 3u);
    EXPECT_EQ(objects[0], nlohmann::json::parse(R"({"file": "site/index.html", "line": 2,
        "column": 9, "link": "docs/use.html#Setup", "reason": "missing-fragment",
        "suggestion": "#setup"})"));
    // Whole objects are compared, so this also shows that a missing file has no "suggestion" key
    // at all.
    EXPECT_EQ(objects[2], nlohmann::json::parse(R"({"file": "site/index.html", "line": 3,
        "column": 1, "link": "/missing.png", "reason": "missing-file"})"));
}

TEST_F(Check, ExitsWithZeroForACleanSiteAndCountsLinksElsewhereWhenVerbose) {
    Result result = Start({"check", "clean"});
    EXPECT_EQ(result.Status, 0);
    EXPECT_EQ(result.Out, "");
    EXPECT_EQ(result.Err, "tagloom: 2 pages read, 2 links checked, 0 broken\n");
    Result verbose = Start({"check", "--verbose", "--root=site", "site/docs"});
    EXPECT_EQ(verbose.Status, 0);
    EXPECT_EQ(verbose.Err,
              "tagloom: 2 pages read, 1 link checked, 0 broken, 0 links to other schemes or "
              "hosts not checked\n");
}

// An unreadable page outranks broken links in the status, 2 over 3, but the report on the readable
// pages is still printed.
TEST_F(Check, ExitsWithTwoWhenAPageCannotBeReadThoughOthersAreBroken) {
    Result result = Start({"check", "--root=site", "site", "gone.html"});
    EXPECT_EQ(result.Status, 2);
    EXPECT_NE(result.Out.find("missing-file: /missing.png"), std::string::npos);
    EXPECT_NE(result.Err.find("tagloom: cannot read gone.html (No such file or directory)\n"),
              std::string::npos)
        << result.Err;
}

TEST_F(Check, RefusesBadUsageWithOne) {
    for (std::vector<std::string> args : std::vector<std::vector<std::string>>{
             {"check"},
             {"check", "--format=xml", "site"},
             {"check", "-j", "0", "site"},
             {"check", "--jobs=many", "site"},
             {"check", "--root=site/index.html", "site"},
             {"check", "--in-place", "site"},
             {"check", "site", "-"},
         }) {
        Result result = Start(args);
        EXPECT_EQ(result.Status, 1) << args.back();
        EXPECT_EQ(result.Out, "") << args.back();
        EXPECT_NE(result.Err.find("Try 'tagloom check --help'"), std::string::npos) << result.Err;
    }
}

TEST_F(Check, ReportsTheSameOnOneThreadAsOnMany) {
    // Each page adds a missing fragment and a missing file, so 80 more broken links are spread
    // over 40 pages. Output in the order in which threads finish would then be likely to differ
    // between the runs.
    for (int i = 0; i < 40; ++i) {
        Make("site/many" + std::to_string(i) + ".html", "<a href=docs/use.html#s" +
                                                            std::to_string(i) + "></a><a href=x" +
                                                            std::to_string(i) + ".png>");
    }
    Result one = Start({"check", "-j", "1", "--root=site", "site"});
    Result many = Start({"check", "--jobs=12", "--root=site", "site"});
    EXPECT_EQ(one.Status, 3);
    EXPECT_EQ(one.Out, many.Out);
    EXPECT_EQ(one.Err, many.Err);
}

TEST_F(Check, HelpTellsTheReportAndTheStatuses) {
    Result help = Start({"check", "--help"});
    EXPECT_EQ(help.Status, 0);
    EXPECT_EQ(help.Out.rfind("Usage: tagloom check [OPTION]... PATH...\n", 0), 0u);
    for (const char* text : {"FILE:LINE:COLUMN: missing-fragment: LINK", "--root=DIR",
                             "--format=FORMAT", "--jobs=N", "3 when one is broken"}) {
        EXPECT_NE(help.Out.find(text), std::string::npos) << text;
    }
}

TEST_F(Check, TargetsListsIdsAndNamesAsAnchorExchangeText) {
    // The lines follow the order of the arguments, not of the names: use.html comes before
    // index.html. Targets hold the file's name without its folders.
    Result result = Start({"targets", "site/docs/use.html", "site/docs/index.html"});
    EXPECT_EQ(result.Status, 0);
    EXPECT_EQ(result.Out,
              "\"use.html#setup\",\"Setting up\"\r\n"
              "\"use.html#Setup_old\",\"old\"\r\n"
              "\"index.html#top-of-docs\",\"Docs\"\r\n");
    Result as = Start({"targets", "--as=https://example.org/use.html", "site/docs/use.html"});
    EXPECT_EQ(as.Out.rfind("\"https://example.org/use.html#setup\",", 0), 0u) << as.Out;
    // Unlike check, targets prints nothing once an input is missing, though the first page could
    // be read.
    Result missing = Start({"targets", "site/docs/use.html", "nothing.html"});
    EXPECT_EQ(missing.Status, 2);
    EXPECT_EQ(missing.Out, "");
}

}  // namespace
}  // namespace tagloom
