// tagloom run as a process: arguments, standard input and output, files, exit status.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/cli/run_tagloom.h"
#include "tests/support/examples.h"
#include "tests/support/scratch.h"

namespace tagloom {
namespace {

namespace fs = std::filesystem;

using test::Invocation;
using test::ReadFile;
using test::Result;

// Runs tagloom as a process in a scratch folder and checks its status, both output streams and the
// files it leaves. The Start overloads fill an Invocation and hand it to RunTagloom, and
// StartOnTheDay also fixes the clock for results that hold a run stamp. Each test makes its input
// files first, then compares whole outputs byte for byte where it can. Across the tests, status 0
// means success, 1 a usage error and 2 a failure to read, write or hold the data.
class Tagloom : public test::ScratchTest {
  protected:
    // The folder is set here whatever the caller left in it, so that relative names in the
    // arguments, and in the messages that repeat them, are looked up in the scratch folder.
    Result Start(Invocation run) const {
        run.Dir = Dir().string();
        return test::RunTagloom(run);
    }
    // Arguments and standard input only: the fourth field sends standard output to a path when
    // set, the fifth limits the size of written files and the sixth adds environment variables.
    // Empty or -1 leaves each of them off.
    Result Start(std::vector<std::string> args, std::string in = {}) const {
        return Start(Invocation{std::move(args), std::move(in), {}, {}, -1, {}, {}, -1});
    }
    // With the date and time of the worked examples: 5 June 1996, 14:30:22.
    Result StartOnTheDay(std::vector<std::string> args, std::string in = {}) const {
        return Start(Invocation{std::move(args), std::move(in), {}, {}, -1, kTheDay, {}, -1});
    }
    // 833985022 is 9652 days and 52222 seconds after the start of 1970, and 52222 seconds are
    // 14:30:22. TZ is set as well, so that the local time is the same on every machine.
    static inline const std::vector<std::pair<std::string, std::string>> kTheDay = {
        {"SOURCE_DATE_EPOCH", "833985022"}, {"TZ", "UTC"}};
};

// The quotation is left open after the program's name, so that it matches whether or not a
// command's name follows.
constexpr const char* kTry = "Try 'tagloom";

TEST_F(Tagloom, VersionAndHelpGoToStandardOutput) {
    Result version = Start({"--version"});
    EXPECT_EQ(version.Status, 0);
    EXPECT_EQ(version.Out, "tagloom 1996.6.5\n");

    Result help = Start({"--help"});
    EXPECT_EQ(help.Status, 0);
    EXPECT_EQ(help.Out.rfind("Usage: tagloom ", 0), 0u);
    EXPECT_EQ(help.Err, "");
    for (const char* command : {"anchors", "headings", "sort", "page", "autoanchor",
                                "anchor-headings", "autolink", "indented", "index", "thesaurus"}) {
        // The line break, the two blanks and the blank after the name tie the match to the
        // command's own line in the list; a bare "index" or "anchors" could be found inside other
        // words.
        EXPECT_NE(help.Out.find(std::string("\n  ") + command + " "), std::string::npos) << command;
        Result own = Start({command, "--help"});
        EXPECT_EQ(own.Status, 0) << command;
        EXPECT_EQ(own.Out.rfind(std::string("Usage: tagloom ") + command + " ", 0), 0u) << own.Out;
        EXPECT_NE(own.Out.find("--output=FILE"), std::string::npos) << command;
    }
}

TEST_F(Tagloom, UsageErrorsExitWithOneAndWriteNothing) {
    // Message is only the start of what standard error must hold; the hint to try the help comes
    // after it.
    struct Case {
        std::vector<std::string> Args;
        std::string Message;
    };
    // Several cases sit just past a limit: 255 characters of link text where 254 fit, and 65536
    // head levels. An option ending in "=" has an empty value, which is refused as a value, while
    // the same option at the end of the line lacks its argument.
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
        {{"autolink", "--anchors", "-", "-"}, "tagloom: standard input can be read only once\n"},
        {{"autolink", "a.htm"}, "tagloom: no anchor list: --anchors LIST.ANC is needed\n"},
        {{"autoanchor", "a.htm"}, "tagloom: no anchor list: --anchors LIST.ANC is needed\n"},
        {{"autolink", "--anchors", "a.anc", "a.htm", "a.htm"},
         "tagloom: one input file only, unless --in-place is given\n"},
        {{"autolink", "--anchors", "a.anc", "-i", "-o", "x", "a.htm"},
         "tagloom: --in-place and --output exclude each other\n"},
        {{"anchor-headings", "--in-place", "-"},
         "tagloom: --in-place replaces files, not standard input\n"},
        {{"anchor-headings", "--save-anchors", "-", "a.htm"},
         "tagloom: standard output can take only one result\n"},
        {{"autolink", "--anchors", "a.anc", "--link-text", std::string(255, 'x'), "a.htm"},
         "tagloom: a link text holds at most 254 characters\n"},
        {{"indented", "--head-levels", "x", "a.htm"}, "tagloom: not a number of head levels: x\n"},
        {{"index", "--head-levels=", "a.htm"}, "tagloom: not a number of head levels: \n"},
        {{"index", "--head-levels", "-1", "a.htm"}, "tagloom: not a number of head levels: -1\n"},
        {{"index", "--head-levels", "65536", "a.htm"},
         "tagloom: not a number of head levels: 65536\n"},
        {{"index", "--url-tag", "^^", "a.htm"}, "tagloom: a URL tag is one character: ^^\n"},
        {{"thesaurus", "a.htm", "a.anc"},
         "tagloom: one input file only, unless --in-place is given\n"},
    };
    // Both files exist and are well formed, so the refusals come from the arguments and not from a
    // failed read.
    Make("a.htm", "<h1>A</h1>");
    Make("a.anc", "\"a.htm#A\",\"A\"\r\n");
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
        // The good list comes first, so the command has something it could write before it meets
        // the missing ones. Both missing names must be told in one run, and no output may appear.
        Result r = Start({command, "-o", "out", "good.anc", "missing.anc", "missing2.anc"});
        EXPECT_EQ(r.Status, 2) << command;
        EXPECT_NE(r.Err.find("tagloom: cannot read missing.anc (No such file or directory)\n"),
                  std::string::npos)
            << r.Err;
        EXPECT_NE(r.Err.find("missing2.anc"), std::string::npos) << "every input is told";
        EXPECT_FALSE(fs::exists(PathOf("out"))) << command;
    }
    // A directory can be opened for reading on Linux but not read, so this failure shows up later
    // than that of a missing file. Only the start of the message is compared, not the system's
    // reason.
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

    // /dev/full opens normally and refuses every write, so this error is seen only if the result
    // of writing or closing is checked, not just that of opening.
    Result full = Start({"sort", "-o", "/dev/full"}, list);
    EXPECT_EQ(full.Status, 2);
    EXPECT_EQ(full.Err, "tagloom: Error in creating file: /dev/full (No space left on device)\n");

    // Here standard output itself is the full device. The message calls it "-", the name it has on
    // the command line.
    Result fullStdout = Start(Invocation{{"sort"}, list, {}, "/dev/full", -1, {}, {}, -1});
    EXPECT_EQ(fullStdout.Status, 2);
    EXPECT_EQ(fullStdout.Err, "tagloom: Error in creating file: - (No space left on device)\n");

    // The limit is 4 bytes. The opening "<ul>" already fills them, so the line end after it cannot
    // be written.
    Result tooSmall = Start(Invocation{{"page", "-o", "out.htm"}, list, {}, {}, 4, {}, {}, -1});
    EXPECT_EQ(tooSmall.Status, 2);
    EXPECT_NE(tooSmall.Err.find("Error in creating file: out.htm (File too large)"),
              std::string::npos)
        << tooSmall.Err;
}

TEST_F(Tagloom, SortOrdersByBytesAndDropsDuplicates) {
    // Capitals sort before small letters by byte value, so "Zeta" must come ahead of "alpha".
    Make("one.anc",
         "\"b.htm#beta\",\"beta\"\r\n\"z.htm#Zeta\",\"Zeta\"\r\n\"a.htm#alpha\",\"alpha\"\r\n");
    // Only a record equal in both target and text is a duplicate: Zeta is dropped, while alpha
    // with an empty target stays beside a.htm's alpha. Records with equal texts are ordered by
    // target, so the empty one comes first.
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

    // The last record has no line end and is still read, then dropped as a duplicate. With no file
    // named, sort reads standard input.
    Result fromStdin = Start({"sort"}, "\"b\",\"B\"\r\n\"a\",\"A\"\r\n\"b\",\"B\"");
    EXPECT_EQ(fromStdin.Out, "\"a\",\"A\"\r\n\"b\",\"B\"\r\n");
    // An empty list is a valid input and gives an empty output, not an error.
    Result empty = Start({"sort", "-"}, "");
    EXPECT_EQ(empty.Status, 0);
    EXPECT_EQ(empty.Out, "");
}

TEST_F(Tagloom, VerboseTellsTheWindowsNotices) {
    Make("list.anc", "\"b\",\"B\"\r\n\"a\",\"A\"\r\n");
    // Without --verbose a successful run says nothing. Writing over the input works only if the
    // list is read whole before the output is opened for writing.
    Result quiet = Start({"sort", "-o", "list.anc", "list.anc"});
    EXPECT_EQ(quiet.Status, 0);
    EXPECT_EQ(quiet.Err, "");
    EXPECT_EQ(ReadFile(PathOf("list.anc")), "\"a\",\"A\"\r\n\"b\",\"B\"\r\n")
        << "the output may be the input";

    Result sorted = Start({"--verbose", "sort", "-o", "sorted.anc", "list.anc"});
    EXPECT_EQ(sorted.Err,
              "tagloom: Anchor list sorted\ntagloom: Anchors saved in file: sorted.anc\n");
    // --verbose is accepted after the command's name as well as before it.
    Result page = Start({"page", "--verbose", "-o", "list.htm", "list.anc"});
    EXPECT_EQ(page.Err, "tagloom: HTML file created: list.htm\n");
    // With no output file there is no file to name, so even a verbose page run stays silent.
    Result toStdout = Start({"page", "--verbose", "list.anc"});
    EXPECT_EQ(toStdout.Err, "");
}

TEST_F(Tagloom, PageWritesTheListAsLinks) {
    // An anchor without a target still becomes a link, with an empty HREF, so no entry of the list
    // is lost.
    Result one = Start({"page"}, "\"index.htm#Intro\",\"Introduction\"\r\n\"\",\"No target\"\r\n");
    EXPECT_EQ(one.Status, 0);
    EXPECT_EQ(one.Out,
              "<ul>\r\n<li><a href=\"index.htm#Intro\">Introduction</a>\r\n"
              "<li><a href=\"\">No target</a>\r\n</ul>\r\n");
    // Even an empty list gives the opening and closing list tags, so the page is never an empty
    // file.
    Result empty = Start({"page", "-o", "empty.htm", "-"}, "");
    EXPECT_EQ(empty.Status, 0);
    EXPECT_EQ(ReadFile(PathOf("empty.htm")), "<ul>\r\n</ul>\r\n");
}

TEST_F(Tagloom, HeadingsTakeTheFilesNameOrTheGivenOne) {
    // The odd headings are deliberate: an h1 closed by </h3>, tags inside a heading, a line break
    // inside one and a level 0. The wrong end tag still ends the heading, inner tags are dropped,
    // and the line break vanishes without a blank, which gives "Gettingthere".
    Make("index.htm",
         "<H2>Getting started</H2>\r\n<h1 align=center><B>New</B> items</h3>\r\n"
         "<H1>Getting\r\nthere</H1><H0>Zero</H0>");
    Make("other.htm", "<h1>Getting started</h1>");
    // Level 2 takes headings of levels 0 to 2, in page order and not by level. Blanks in the text
    // become "_" in the target only.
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

    // Level 0 leaves only the H0 heading. --as supplies the name that standard input does not
    // have, and it is used whole, address and all.
    Result zero = Start({"headings", "--levels=0", "--as", "http://x.org/a", "-"},
                        ReadFile(PathOf("index.htm")));
    EXPECT_EQ(zero.Out, "\"http://x.org/a#Zero\",\"Zero\"\r\n");
    // Standard input without --as has no name, so the target is the fragment alone.
    Result unnamed = Start({"headings", "-"}, "<h1>A b</h1>");
    EXPECT_EQ(unnamed.Out, "\"#A_b\",\"A b\"\r\n");
}

TEST_F(Tagloom, AnchorsTakeTheFilesNameOrTheGivenOne) {
    // Only two of the four anchors count. One has its name after an href and is passed over, and
    // the last is never closed. A line break after the A and blanks around "=" do no harm.
    const std::string page =
        "<HTML><BODY>\r\n<A NAME=\"Intro\">The <B>start</B></A>\r\n"
        "<a href=\"x.htm\" name=\"no\">No</a><A\r\nname = \"Two words\">Two</a>"
        "<a name=\"open\">never closed";
    Make("index.htm", page);
    Make("readme", "<a name=\"r\">R</a>");
    // The second input is given by its full path and has no extension; its targets still start
    // with plain "readme".
    Result r = Start({"--verbose", "anchors", "index.htm", PathOf("readme")});
    EXPECT_EQ(r.Status, 0);
    // The blank in "Two words" is kept, unlike in headings, because this target must match a name
    // that already stands in the page.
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

TEST_F(Tagloom, AutoAnchorWritesTheWorkedExample) {
    Make("terms.anc", test::Example("autoanchor.anc"));
    Make("doc.htm", test::Example("autoanchor.htm"));
    const std::string expected = test::Example("autoanchor.expected.htm");
    // The generated links hold a stamp made from the date and time, so the expected file can match
    // only with the clock fixed.
    Result r = StartOnTheDay({"--verbose", "autoanchor", "--anchors", "terms.anc", "doc.htm"});
    EXPECT_EQ(r.Status, 0);
    EXPECT_EQ(r.Out, expected);
    EXPECT_EQ(r.Err, "tagloom: Anchors added:     3\n");

    Result toFile = StartOnTheDay(
        {"autoanchor", "--anchors=terms.anc", "--link-text=", "-o", "doc.htm", "doc.htm"});
    EXPECT_EQ(toFile.Status, 0);
    EXPECT_NE(ReadFile(PathOf("doc.htm")).find("<A HREF=\"#HTML\"></A>"), std::string::npos)
        << "the output may be the input; an empty link text gives empty links";

    // Without a fixed date the stamp is the output file's: never the one of a failed read.
    Make("doc.htm", test::Example("autoanchor.htm"));
    Result now = Start({"autoanchor", "--anchors", "terms.anc", "-o", "now.htm", "doc.htm"});
    std::string written = ReadFile(PathOf("now.htm"));
    // The text searched for is 10 characters long, so the sum is the place just after the "#",
    // where the stamp starts.
    std::size_t stamp = written.find("<A HREF=\"#") + 10;
    ASSERT_LT(stamp, written.size());
    EXPECT_NE(written.substr(stamp, 10), "_________0");
    // After the ten characters of the stamp comes a number filled up to five places with "_", here
    // 2.
    EXPECT_EQ(written.substr(stamp + 10, 5), "____2");
}

TEST_F(Tagloom, AnchorHeadingsNameTheOutputAndSaveTheList) {
    Make("h.htm", test::Example("headings.htm"));
    const std::string expected = test::Example("headings.expected.htm");
    // The run has two results, the page and the list, each with a file of its own. The notice for
    // the anchors comes before the one for the saved list.
    Result r = StartOnTheDay(
        {"--verbose", "anchor-headings", "--save-anchors", "new.anc", "-o", "page.htm", "h.htm"});
    EXPECT_EQ(r.Status, 0);
    EXPECT_EQ(ReadFile(PathOf("page.htm")), expected);
    EXPECT_EQ(ReadFile(PathOf("new.anc")), test::Example("headings.expected.anc"));
    EXPECT_EQ(r.Err, "tagloom: Anchors added:     3\ntagloom: Anchors saved in file: new.anc\n");

    // A heading whose text is an anchor's reuses it; the name comes from --as on
    // standard output.
    Make("known.anc", "\"other.htm#sec2\",\"Intro\"\r\n");
    // Intro is known as other.htm#sec2, so its heading gets the name "sec2" and the list gains no
    // second Intro. Next is unknown, so it is named after its text and added under x.htm.
    Result reuse = StartOnTheDay({"anchor-headings", "--anchors", "known.anc", "--as", "x.htm",
                                  "--save-anchors", "all.anc", "-"},
                                 "<H1>Intro</H1><H1>Next</H1>");
    EXPECT_EQ(reuse.Out,
              "<H1>\r\n<A NAME=\"sec2\">Intro</A>\r\n</H1><H1>\r\n<A "
              "NAME=\"Next\">Next</A>\r\n</H1>");
    EXPECT_EQ(ReadFile(PathOf("all.anc")),
              "\"other.htm#sec2\",\"Intro\"\r\n\"x.htm#Next\",\"Next\"\r\n");
}

TEST_F(Tagloom, AnchorHeadingsInPlaceGrowOneList) {
    Make("a.htm", "<h1>Intro</h1>");
    Make("b.htm", "<h1>Intro</h1><h2>More</h2>");
    // Both files are handled in one run with one list in memory, so what a.htm adds is already
    // known when b.htm is read.
    Result r = StartOnTheDay(
        {"anchor-headings", "--in-place", "--save-anchors", "site.anc", "a.htm", "b.htm"});
    EXPECT_EQ(r.Status, 0);
    EXPECT_EQ(ReadFile(PathOf("site.anc")),
              "\"a.htm#Intro\",\"Intro\"\r\n\"b.htm#More\",\"More\"\r\n")
        << "b's Intro takes the anchor a's gave";
    // b.htm still gets an anchor of its own called Intro, although the list holds only the one in
    // a.htm.
    EXPECT_EQ(
        ReadFile(PathOf("b.htm")),
        "<h1>\r\n<A NAME=\"Intro\">Intro</A>\r\n</h1><h2>\r\n<A NAME=\"More\">More</A>\r\n</h2>");

    // The text is a mark, not a list: if the failed run opened the file for writing at all, the
    // mark would be gone.
    Make("site.anc", "kept");
    Result noList = Start(
        {"anchor-headings", "--anchors", "missing.anc", "--save-anchors", "site.anc", "a.htm"});
    EXPECT_EQ(noList.Status, 2);
    EXPECT_EQ(ReadFile(PathOf("site.anc")), "kept");
}

TEST_F(Tagloom, AutoLinkLeavesANamedAnchorsOwnLinkOut) {
    const std::string doc =
        "<H1><A NAME=\"intro\">Intro to HTML</A></H1>\r\n<P>See the Intro.</P>\r\n";
    // The two lists differ only in the letter case of the first target. The page names its anchor
    // "intro", so they show how the name is compared.
    Make("upper.anc", "\"page.htm#INTRO\",\"Intro\"\r\n\"terms.htm#HTML\",\"HTML\"\r\n");
    Make("lower.anc", "\"page.htm#intro\",\"Intro\"\r\n\"terms.htm#HTML\",\"HTML\"\r\n");
    Make("doc.htm", doc);
    Result r = Start({"--verbose", "autolink", "--anchors", "upper.anc", "--link-text", "(see)",
                      "-o", "page.htm", "doc.htm"});
    EXPECT_EQ(r.Status, 0);
    // The list's page.htm#INTRO is the heading's own anchor in the output, so Intro gets no link
    // there but does get one in the paragraph. The link for HTML stands after the </A>, since one
    // link may not lie inside another anchor.
    EXPECT_EQ(ReadFile(PathOf("page.htm")),
              "<H1><A NAME=\"intro\">Intro to HTML</A>\r\n<A "
              "HREF=\"terms.htm#HTML\">(see)</A>\r\n</H1>\r\n<P>See the Intro\r\n<A "
              "HREF=\"page.htm#INTRO\">(see)</A>\r\n.</P>\r\n");
    EXPECT_EQ(r.Err, "tagloom: Links added:     2\n");

    // --as gives standard output the name that -o gives a file, so the bytes must be equal. This
    // is compared before the next run writes page.htm anew.
    Result asPage = Start({"--verbose", "autolink", "--anchors", "upper.anc", "--link-text",
                           "(see)", "--as", "page.htm", "-"},
                          doc);
    EXPECT_EQ(asPage.Out, ReadFile(PathOf("page.htm")));
    // With the target in small letters nothing is left out: Intro and HTML in the heading and
    // Intro in the paragraph make 3.
    Result lower =
        Start({"--verbose", "autolink", "--anchors", "lower.anc", "-o", "page.htm", "doc.htm"});
    EXPECT_EQ(lower.Err, "tagloom: Links added:     3\n");
    Result otherName = Start({"--verbose", "autolink", "--anchors", "upper.anc", "doc.htm"});
    EXPECT_EQ(otherName.Err, "tagloom: Links added:     3\n")
        << "on standard output without --as no anchor is the output's own";

    // An empty document is no failure: the status is 0, and even --verbose reports no count.
    Result empty = Start({"--verbose", "autolink", "--anchors", "upper.anc", "-o", "e.htm", "-"});
    EXPECT_EQ(empty.Status, 0);
    EXPECT_EQ(empty.Err, "");
    EXPECT_EQ(ReadFile(PathOf("e.htm")), "");
}

TEST_F(Tagloom, StandardInputKeepsTheDocumentLimit) {
    Make("a.anc", "\"a.htm#A\",\"A\"\r\n");
    // 65527 bytes is the largest document taken. It holds nothing but "x", so no anchor text
    // matches and the output must have the same size as the input.
    Result fits = Start({"autolink", "--anchors", "a.anc", "-"}, std::string(65527, 'x'));
    EXPECT_EQ(fits.Status, 0);
    EXPECT_EQ(fits.Out.size(), 65527u);
    // One byte more is refused as a whole, not cut short, and the output file is not even created.
    Result large =
        Start({"autolink", "--anchors", "a.anc", "-o", "out.htm", "-"}, std::string(65528, 'x'));
    EXPECT_EQ(large.Status, 2);
    EXPECT_EQ(large.Err, "tagloom: File too large to process: -\n");
    EXPECT_FALSE(fs::exists(PathOf("out.htm")));
    // The same limit holds for a named file and for another command; only the name in the message
    // changes.
    Make("large.htm", std::string(65528, 'x'));
    Result file = Start({"autoanchor", "--anchors", "a.anc", "large.htm"});
    EXPECT_EQ(file.Status, 2);
    EXPECT_EQ(file.Err, "tagloom: File too large to process: large.htm\n");
}

TEST_F(Tagloom, InPlaceReplacesEachFileOnlyWhenWrittenWhole) {
    Make("glossary.anc", "\"terms.htm#HTML\",\"HTML\"\r\n");
    const std::string small = "<P>HTML</P>";
    // The link adds 33 bytes. A small file grows from 11 to 44, well below the limit of 200 used
    // here, while this one starts at 311 and cannot fit.
    const std::string large = "<P>HTML</P>" + std::string(300, '.');
    Make("a.htm", small);
    Make("b.htm", large);
    Make("c.htm", small);
    // A mode other than the usual one for new files shows whether the replacement takes over the
    // mode of the file it replaces.
    fs::permissions(PathOf("c.htm"), fs::perms(0640));
    // The link names its target relative to its own folder. Replacing the link instead of the file
    // behind it would leave c.htm unchanged and turn link.htm into a plain file.
    fs::create_symlink("c.htm", PathOf("link.htm"));
    // Room for the small results only: b's new file cannot be written whole.
    Result r = Start(Invocation{{"--verbose", "autolink", "--anchors", "glossary.anc", "--in-place",
                                 "a.htm", "b.htm", "missing.htm", "link.htm"},
                                {},
                                {},
                                {},
                                200,
                                {},
                                {},
                                -1});
    // One failed file sets the status for the whole run, but the files after it are still handled.
    EXPECT_EQ(r.Status, 2);
    const std::string linked = "<P>HTML\r\n<A HREF=\"terms.htm#HTML\"></A>\r\n</P>";
    EXPECT_EQ(ReadFile(PathOf("a.htm")), linked);
    EXPECT_EQ(ReadFile(PathOf("b.htm")), large) << "a failed file is left as it was";
    EXPECT_EQ(ReadFile(PathOf("c.htm")), linked) << "a link's file is replaced";
    EXPECT_TRUE(fs::is_symlink(PathOf("link.htm")));
    EXPECT_EQ(fs::status(PathOf("c.htm")).permissions(), fs::perms(0640));
    // The messages come in the order of the arguments, and each count is for one file, unlike the
    // running total that anchors reports.
    EXPECT_EQ(r.Err,
              "tagloom: Links added:     1\n"
              "tagloom: Error in creating file: b.htm (File too large)\n"
              "tagloom: cannot read missing.htm (No such file or directory)\n"
              "tagloom: Links added:     1\n");
    EXPECT_EQ(test::ScratchLeftIn(Dir()), "") << "no temporary file stays";

    // A directory is refused before any replacement is tried, with a message of its own.
    Result directory = Start({"autolink", "--anchors", "glossary.anc", "-i", "."});
    EXPECT_EQ(directory.Status, 2);
    EXPECT_EQ(directory.Err, "tagloom: . is not a regular file, so it is not replaced\n");
}

TEST_F(Tagloom, AnchorsAndConvertersWriteTheWorkedExamples) {
    using test::Example;
    struct Case {
        std::vector<std::string> Args;
        std::string In;
        std::string Out;
    };
    // Most cases pair an example input with its expected output. The short ones test edges: with
    // 40000 head levels each line is a heading, and two tabs make Deep an h3, one level more than
    // its tabs. An empty URL tag splits nothing, so red.htm stays in the text.
    const std::vector<Case> cases = {
        {{"anchors", "--as", "index.htm"}, Example("anchors.htm"), Example("anchors.expected.anc")},
        {{"indented", "--head-levels", "1"},
         Example("outline.txt"),
         Example("outline.expected.htm")},
        {{"indented"}, Example("outline.txt"), Example("outline-nested.expected.htm")},
        {{"indented", "--head-levels", "40000"},
         "\t\tDeep\r\nTop\r\n",
         "<h3>Deep</h3>\r\n<h1>Top</h1>\r\n"},
        {{"index", "--url-tag", "^", "--head-levels", "1"},
         Example("index.idx"),
         Example("index.expected.htm")},
        {{"index"}, Example("index-spaced.idx"), Example("index-spaced.expected.htm")},
        {{"index", "--url-tag="},
         "Red apples red.htm\r\n",
         "<ul>\r\n<li>Red apples red.htm\r\n</ul>\r\n"},
        {{"thesaurus"}, Example("thesaurus.lines"), Example("thesaurus.expected.htm")},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.Args;
        // Each command reads the case's input from standard input, so the arguments above leave
        // the file out.
        args.push_back("-");
        Result r = Start(args, c.In);
        EXPECT_EQ(r.Status, 0) << c.Args.front();
        EXPECT_EQ(r.Out, c.Out) << c.Args.front();
        EXPECT_EQ(r.Err, "");
    }
}

TEST_F(Tagloom, ConvertersTellTheWindowsMessages) {
    Make("outline.txt", "Top\r\n");
    Result done = Start({"--verbose", "indented", "-o", "out.htm", "outline.txt"});
    EXPECT_EQ(done.Err, "tagloom: File converted out.htm\n");
    // Each converter has its own wording for a failure. Here it is "Could not create file", where
    // sort and page say "Error in creating file" for the same full device.
    Result full = Start({"index", "-o", "/dev/full", "outline.txt"});
    EXPECT_EQ(full.Status, 2);
    EXPECT_EQ(full.Err, "tagloom: Could not create file /dev/full (No space left on device)\n");

    Make("lines.txt", "Apples!BT!Fruit\r\n");
    Result noInput = Start({"thesaurus", "missing.txt"});
    EXPECT_EQ(noInput.Status, 2);
    EXPECT_EQ(noInput.Err,
              "tagloom: Could not open input file: missing.txt (No such file or directory)\n");
    // For thesaurus, an output that cannot be opened and one that cannot be written give different
    // messages; the next run opens its output and fails only on writing.
    Result noOutput = Start({"thesaurus", "-o", "no/such/out.htm", "lines.txt"});
    EXPECT_EQ(noOutput.Status, 2);
    EXPECT_EQ(noOutput.Err,
              "tagloom: Could not open output file: no/such/out.htm (No such file or directory)\n");
    Result diskFull = Start({"thesaurus", "-o", "/dev/full", "lines.txt"});
    EXPECT_EQ(diskFull.Status, 2);
    EXPECT_EQ(diskFull.Err,
              "tagloom: Error 101 writing output file: /dev/full (No space left on device)\n");

    // Input and output are the same file, so opening the output too early would empty the input
    // before it was read.
    Result own = Start({"--verbose", "thesaurus", "-o", "lines.txt", "lines.txt"});
    EXPECT_EQ(own.Status, 0);
    EXPECT_EQ(own.Err, "") << "the page shows no message when it succeeds";
    EXPECT_EQ(ReadFile(PathOf("lines.txt")),
              "<A NAME=\"Apples\"><H1>Apples</H1></A>\r\n<H2>BT</H2>\r\n"
              "<A HREF=\"#Fruit\">Fruit</A>\r\n<BR>\r\n")
        << "the input is read whole before it is replaced";

    // Thesaurus files are read line by line: no document limit.
    std::string many;
    // Each line is 60 bytes, so the loop stops at 1167 lines or 70020 bytes, beyond the 65527 that
    // the other converters accept.
    while (many.size() <= 70000) {
        many += "Term!SN!" + std::string(50, 'x') + "\r\n";
    }
    Result big = Start({"thesaurus", "-"}, many);
    EXPECT_EQ(big.Status, 0);
    // The limit still holds for indented, so it belongs to the command and not to standard input.
    Result tooBig = Start({"indented", "-"}, std::string(65528, 'x'));
    EXPECT_EQ(tooBig.Status, 2);
    EXPECT_EQ(tooBig.Err, "tagloom: File too large to process: -\n");
}

TEST_F(Tagloom, AListThatFillsUpIsAFailure) {
    std::string records;
    // The loop includes 16380 and so makes 16381 records, one more than the list holds. The texts
    // all differ, so none can be dropped as a duplicate to make room.
    for (int i = 0; i <= 16380; ++i) {
        records += "\"t\",\"" + std::to_string(i) + "\"\r\n";
    }
    Make("big.anc", records);
    // A list that is cut short is not written out: the run fails and leaves no file that could be
    // taken for the whole.
    Result r = Start({"sort", "-o", "out.anc", "big.anc"});
    EXPECT_EQ(r.Status, 2);
    EXPECT_EQ(r.Err, "tagloom: Anchor list full; no more anchors were added: 16380\n");
    EXPECT_FALSE(fs::exists(PathOf("out.anc")));

    std::string names;
    // Here the texts are all "x" and the names differ. The list fills up while a page is being
    // searched instead of while a list file is read, and the outcome must be the same.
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
