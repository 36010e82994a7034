// tagloom run as a process: arguments, standard input and output, files, exit status.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/cli/run_tagloom.h"

namespace tagloom {
namespace {

namespace fs = std::filesystem;

using test::Invocation;
using test::ReadFile;
using test::Result;

class Tagloom : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "tagloom-cli-XXXXXX").string();
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl;
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string PathOf(const std::string& name) const { return (dir_ / name).string(); }
    std::string Make(const std::string& name, const std::string& bytes) const {
        std::ofstream(PathOf(name), std::ios::binary) << bytes;
        return PathOf(name);
    }

    Result Start(Invocation run) const {
        run.Dir = dir_.string();
        return test::RunTagloom(run);
    }
    Result Start(std::vector<std::string> args, std::string in = {}) const {
        return Start(Invocation{std::move(args), std::move(in), {}, {}, -1});
    }

    fs::path dir_;
};

constexpr const char* kTry = "Try 'tagloom";

TEST_F(Tagloom, VersionAndHelpGoToStandardOutput) {
    Result version = Start({"--version"});
    EXPECT_EQ(version.Status, 0);
    EXPECT_EQ(version.Out, "tagloom 1996.6.5\n");

    Result help = Start({"--help"});
    EXPECT_EQ(help.Status, 0);
    EXPECT_EQ(help.Out.rfind("Usage: tagloom ", 0), 0u);
    EXPECT_EQ(help.Err, "");
    for (const char* command : {"anchors", "headings", "sort", "page"}) {
        EXPECT_NE(help.Out.find(std::string("\n  ") + command + " "), std::string::npos) << command;
        Result own = Start({command, "--help"});
        EXPECT_EQ(own.Status, 0) << command;
        EXPECT_EQ(own.Out.rfind(std::string("Usage: tagloom ") + command + " ", 0), 0u) << own.Out;
        EXPECT_NE(own.Out.find("--output=FILE"), std::string::npos) << command;
    }
}

TEST_F(Tagloom, UsageErrorsExitWithOneAndWriteNothing) {
    struct Case {
        std::vector<std::string> Args;
        std::string Message;
    };
    const std::vector<Case> cases = {
        {{}, "tagloom: no command given\n"},
        {{"frobnicate"}, "tagloom: unknown command 'frobnicate'\n"},
        {{"--bogus", "sort"}, "tagloom: unknown option '--bogus'\n"},
        {{"sort", "--bogus"}, "tagloom: unknown option '--bogus'\n"},
        {{"sort", "-x"}, "tagloom: unknown option '-x'\n"},
        {{"sort", "--in-place", "a.anc"}, "tagloom: unknown option '--in-place'\n"},
        {{"page", "-o"}, "tagloom: option '-o' needs an argument\n"},
        {{"headings", "--levels"}, "tagloom: option '--levels' needs an argument\n"},
        {{"headings"}, "tagloom: no input file\n"},
        {{"headings", "--levels", "12", "a.htm"},
         "tagloom: Not a permitted number of header levels: 12\n"},
        {{"headings", "--levels=", "a.htm"},
         "tagloom: Not a permitted number of header levels: \n"},
        {{"headings", "--levels", "-1", "a.htm"},
         "tagloom: Not a permitted number of header levels: -1\n"},
        {{"headings", "--levels", "x", "a.htm"},
         "tagloom: Not a permitted number of header levels: x\n"},
        {{"headings", "-", "-"}, "tagloom: standard input can be read only once\n"},
    };
    Make("a.htm", "<h1>A</h1>");
    for (const Case& c : cases) {
        std::vector<std::string> args = c.Args;
        Result r = Start(args);
        std::string shown;
        for (const std::string& arg : args) {
            shown += arg + " ";
        }
        EXPECT_EQ(r.Status, 1) << shown;
        EXPECT_EQ(r.Out, "") << shown;
        EXPECT_EQ(r.Err.rfind(c.Message, 0), 0u) << shown << "\n" << r.Err;
        EXPECT_NE(r.Err.find(kTry), std::string::npos) << shown;
    }
}

TEST_F(Tagloom, AMissingInputIsReportedAndNothingIsWritten) {
    Make("good.anc", "\"a.htm#x\",\"x\"\r\n");
    for (const char* command : {"sort", "page", "headings"}) {
        Result r = Start({command, "-o", "out", "good.anc", "missing.anc", "missing2.anc"});
        EXPECT_EQ(r.Status, 2) << command;
        EXPECT_NE(r.Err.find("tagloom: cannot read missing.anc (No such file or directory)\n"),
                  std::string::npos)
            << r.Err;
        EXPECT_NE(r.Err.find("missing2.anc"), std::string::npos) << "every input is told";
        EXPECT_FALSE(fs::exists(PathOf("out"))) << command;
    }
    Result directory = Start({"sort", "."});
    EXPECT_EQ(directory.Status, 2);
    EXPECT_NE(directory.Err.find("cannot read ."), std::string::npos);
}

TEST_F(Tagloom, AnOutputThatCannotBeWrittenIsReportedWithTheWindowsText) {
    const std::string list = "\"a.htm#x\",\"x\"\r\n";
    Result noFolder = Start({"page", "-o", "no/such/folder/out.htm"}, list);
    EXPECT_EQ(noFolder.Status, 2);
    EXPECT_EQ(noFolder.Err,
              "tagloom: Error in creating file: no/such/folder/out.htm (No such file or "
              "directory)\n");

    Result full = Start({"sort", "-o", "/dev/full"}, list);
    EXPECT_EQ(full.Status, 2);
    EXPECT_EQ(full.Err, "tagloom: Error in creating file: /dev/full (No space left on device)\n");

    Result fullStdout = Start(Invocation{{"sort"}, list, {}, "/dev/full", -1});
    EXPECT_EQ(fullStdout.Status, 2);
    EXPECT_EQ(fullStdout.Err, "tagloom: Error in creating file: - (No space left on device)\n");

    Result tooSmall = Start(Invocation{{"page", "-o", "out.htm"}, list, {}, {}, 4});
    EXPECT_EQ(tooSmall.Status, 2);
    EXPECT_NE(tooSmall.Err.find("Error in creating file: out.htm (File too large)"),
              std::string::npos)
        << tooSmall.Err;
}

TEST_F(Tagloom, SortOrdersByBytesAndDropsDuplicates) {
    Make("one.anc",
         "\"b.htm#beta\",\"beta\"\r\n\"z.htm#Zeta\",\"Zeta\"\r\n\"a.htm#alpha\",\"alpha\"\r\n");
    Make("two.anc", "\"z.htm#Zeta\",\"Zeta\"\r\n\"\",\"alpha\"\r\n,\r\n\"x\",\"\"\r\n");
    Result r = Start({"sort", "one.anc", "two.anc"});
    EXPECT_EQ(r.Status, 0);
    // The lone comma's field count carries into the next line: its target becomes a Text.
    EXPECT_EQ(r.Out,
              "\"z.htm#Zeta\",\"Zeta\"\r\n"
              "\"\",\"alpha\"\r\n"
              "\"a.htm#alpha\",\"alpha\"\r\n"
              "\"b.htm#beta\",\"beta\"\r\n"
              "\"\",\"x\"\r\n");
    EXPECT_EQ(r.Err, "");

    Result fromStdin = Start({"sort"}, "\"b\",\"B\"\r\n\"a\",\"A\"\r\n\"b\",\"B\"");
    EXPECT_EQ(fromStdin.Out, "\"a\",\"A\"\r\n\"b\",\"B\"\r\n");
    Result empty = Start({"sort", "-"}, "");
    EXPECT_EQ(empty.Status, 0);
    EXPECT_EQ(empty.Out, "");
}

TEST_F(Tagloom, VerboseTellsTheWindowsNotices) {
    Make("list.anc", "\"b\",\"B\"\r\n\"a\",\"A\"\r\n");
    Result quiet = Start({"sort", "-o", "list.anc", "list.anc"});
    EXPECT_EQ(quiet.Status, 0);
    EXPECT_EQ(quiet.Err, "");
    EXPECT_EQ(ReadFile(PathOf("list.anc")), "\"a\",\"A\"\r\n\"b\",\"B\"\r\n")
        << "the output may be the input";

    Result sorted = Start({"--verbose", "sort", "-o", "sorted.anc", "list.anc"});
    EXPECT_EQ(sorted.Err,
              "tagloom: Anchor list sorted\ntagloom: Anchors saved in file: sorted.anc\n");
    Result page = Start({"page", "--verbose", "-o", "list.htm", "list.anc"});
    EXPECT_EQ(page.Err, "tagloom: HTML file created: list.htm\n");
    Result toStdout = Start({"page", "--verbose", "list.anc"});
    EXPECT_EQ(toStdout.Err, "");
}

TEST_F(Tagloom, PageWritesTheListAsLinks) {
    Result one = Start({"page"}, "\"index.htm#Intro\",\"Introduction\"\r\n\"\",\"No target\"\r\n");
    EXPECT_EQ(one.Status, 0);
    EXPECT_EQ(one.Out,
              "<ul>\r\n<li><a href=\"index.htm#Intro\">Introduction</a>\r\n"
              "<li><a href=\"\">No target</a>\r\n</ul>\r\n");
    Result empty = Start({"page", "-o", "empty.htm", "-"}, "");
    EXPECT_EQ(empty.Status, 0);
    EXPECT_EQ(ReadFile(PathOf("empty.htm")), "<ul>\r\n</ul>\r\n");
}

TEST_F(Tagloom, HeadingsTakeTheFilesNameOrTheGivenOne) {
    Make("index.htm",
         "<H2>Getting started</H2>\r\n<h1 align=center><B>New</B> items</h3>\r\n"
         "<H1>Getting\r\nthere</H1><H0>Zero</H0>");
    Make("other.htm", "<h1>Getting started</h1>");
    Result two = Start({"headings", "--levels", "2", "index.htm", "other.htm"});
    EXPECT_EQ(two.Status, 0);
    EXPECT_EQ(two.Out,
              "\"index.htm#Getting_started\",\"Getting started\"\r\n"
              "\"index.htm#New_items\",\"New items\"\r\n"
              "\"index.htm#Gettingthere\",\"Gettingthere\"\r\n"
              "\"index.htm#Zero\",\"Zero\"\r\n"
              "\"other.htm#Getting_started\",\"Getting started\"\r\n");

    Result one = Start({"headings", PathOf("index.htm")});
    EXPECT_EQ(one.Out,
              "\"index.htm#New_items\",\"New items\"\r\n"
              "\"index.htm#Gettingthere\",\"Gettingthere\"\r\n"
              "\"index.htm#Zero\",\"Zero\"\r\n")
        << "the default level is 1 and the target holds the file's name only";

    Result zero = Start({"headings", "--levels=0", "--as", "http://x.org/a", "-"},
                        ReadFile(PathOf("index.htm")));
    EXPECT_EQ(zero.Out, "\"http://x.org/a#Zero\",\"Zero\"\r\n");
    Result unnamed = Start({"headings", "-"}, "<h1>A b</h1>");
    EXPECT_EQ(unnamed.Out, "\"#A_b\",\"A b\"\r\n");
}

TEST_F(Tagloom, AnchorsTakeTheFilesNameOrTheGivenOne) {
    const std::string page =
        "<HTML><BODY>\r\n<A NAME=\"Intro\">The <B>start</B></A>\r\n"
        "<a href=\"x.htm\" name=\"no\">No</a><A\r\nname = \"Two words\">Two</a>"
        "<a name=\"open\">never closed";
    Make("index.htm", page);
    Make("readme", "<a name=\"r\">R</a>");
    Result r = Start({"--verbose", "anchors", "index.htm", PathOf("readme")});
    EXPECT_EQ(r.Status, 0);
    EXPECT_EQ(r.Out,
              "\"index.htm#Intro\",\"The start\"\r\n"
              "\"index.htm#Two words\",\"Two\"\r\n"
              "\"readme#r\",\"R\"\r\n");
    EXPECT_EQ(r.Err,
              "tagloom: Anchors extracted     2\n"
              "tagloom: Anchors extracted     3\n")
        << "the count is the whole list's, after each file";

    Result as = Start({"anchors", "--as", "http://example.org/index.htm", "-"}, page);
    EXPECT_EQ(as.Out,
              "\"http://example.org/index.htm#Intro\",\"The start\"\r\n"
              "\"http://example.org/index.htm#Two words\",\"Two\"\r\n");
    Result unnamed = Start({"anchors", "-"}, "<a name=\"x\">X</a>");
    EXPECT_EQ(unnamed.Out, "\"#x\",\"X\"\r\n");
}

TEST_F(Tagloom, AListThatFillsUpIsAFailure) {
    std::string records;
    for (int i = 0; i <= 16380; ++i) {
        records += "\"t\",\"" + std::to_string(i) + "\"\r\n";
    }
    Make("big.anc", records);
    Result r = Start({"sort", "-o", "out.anc", "big.anc"});
    EXPECT_EQ(r.Status, 2);
    EXPECT_EQ(r.Err, "tagloom: Anchor list full; anchors not added:     1\n");
    EXPECT_FALSE(fs::exists(PathOf("out.anc")));

    std::string names;
    for (int i = 0; i <= 16380; ++i) {
        names += "<a name=\"" + std::to_string(i) + "\">x</a>";
    }
    Make("big.htm", names);
    Result harvest = Start({"anchors", "-o", "out.anc", "big.htm"});
    EXPECT_EQ(harvest.Status, 2);
    EXPECT_EQ(harvest.Err, "tagloom: Anchor list full; no more anchors were added: 16380\n");
    EXPECT_FALSE(fs::exists(PathOf("out.anc")));
}

}  // namespace
}  // namespace tagloom
