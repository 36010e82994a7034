// tagloom against a full disk, signals, closed descriptors and endless inputs: every file that
// was on disk before is still there, whole, and every run ends with a message and a status.

#include <gtest/gtest.h>

#include "tests/support/sanitizer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/cli/run_tagloom.h"
#include "tests/support/scratch.h"

namespace tagloom {
namespace {

namespace fs = std::filesystem;

using test::Invocation;
using test::ReadFile;
using test::Result;

class Hostile : public test::ScratchTest {
  protected:
    Invocation Run(std::vector<std::string> args) const {
        Invocation run;
        run.Args = std::move(args);
        run.Dir = Dir().string();
        return run;
    }
    // No scratch file stays in the folder.
    void ExpectNoScratch() const { EXPECT_EQ(test::ScratchLeftIn(Dir()), ""); }
    // A record takes 20 bytes for a one-digit i, 22 for two digits and 24 for three. List(400)
    // thus holds 200 + 1980 + 7200 = 9380 bytes, more than twice the 4096 allowed in the full-disk
    // test.
    static std::string List(int records) {
        std::string list;
        for (int i = 0; i < records; ++i) {
            list += "\"t.htm#" + std::to_string(i) + "\",\"term " + std::to_string(i) + "\"\r\n";
        }
        return list;
    }
};

TEST_F(Hostile, AFullDiskLeavesTheEarlierFileWhole) {
    Make("small.anc", List(2));
    Make("big.anc", List(400));
    Make("doc.htm", "<H1>Intro</H1>\r\n<H1>Fruit</H1>\r\n");
    std::string lines;
    for (int i = 0; i < 200; ++i) {
        // Rows take 16 to 18 bytes, 3490 in all, which is below the 4096 limit; the thesaurus
        // cases meet the limit only because the program writes more than it reads.
        lines += "term" + std::to_string(i) + "!BT!fruit\r\n";
    }
    Make("lines.txt", lines);
    struct Case {
        std::vector<std::string> args;
        std::string target;
    };
    const std::vector<Case> cases = {
        {{"page", "-o", "contents.htm", "big.anc"}, "contents.htm"},
        {{"sort", "-o", "big.anc", "big.anc"}, "big.anc"},  // make's "sort -o $@ $@"
        {{"anchor-headings", "--anchors", "big.anc", "--save-anchors", "saved.anc", "-o",
          "out.htm", "doc.htm"},
         "saved.anc"},
        {{"thesaurus", "-o", "page.htm", "lines.txt"}, "page.htm"},
        {{"thesaurus", "--in-place", "lines.txt"}, "lines.txt"},
    };
    for (const Case& c : cases) {
        // Targets that are also inputs, big.anc and lines.txt, keep their real contents. The cases
        // share one folder, so a target damaged by one case would spoil the input of later ones.
        if (!fs::exists(PathOf(c.target))) {
            Make(c.target, "the good file");
        }
        const std::string before = ReadFile(PathOf(c.target));
        Invocation run = Run(c.args);
        // A size limit stands in for the full disk: a write past 4096 bytes fails with EFBIG,
        // whose system text is looked for below.
        run.FileSizeLimit = 4096;
        Result r = test::RunTagloom(run);
        // A program killed by SIGXFSZ would leave Status at -1, so 2 also shows that it outlived
        // the signal and reported the failure itself.
        EXPECT_EQ(r.Status, 2) << c.args[0] << ": " << r.Err;
        EXPECT_NE(r.Err.find("(File too large)\n"), std::string::npos) << r.Err;
        EXPECT_EQ(ReadFile(PathOf(c.target)), before) << c.args[0];
        ExpectNoScratch();
    }
}

TEST_F(Hostile, InPlaceTakesNamesAsLongAsTheFolderDoes) {
    const std::string name = std::string(250, 'n') + ".htm";  // 254 bytes, near the limit
    Make("glossary.anc", "\"terms.htm#HTML\",\"HTML\"\r\n");
    Make(name, "<P>HTML</P>");
    // Two more bytes would already pass the 255 that common file systems allow, so a scratch name
    // made by adding a suffix to the target's name could not be created.
    Result r = test::RunTagloom(Run({"autolink", "--anchors", "glossary.anc", "-i", name}));
    EXPECT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(ReadFile(PathOf(name)), "<P>HTML\r\n<A HREF=\"terms.htm#HTML\"></A>\r\n</P>");
    ExpectNoScratch();
}

TEST_F(Hostile, TermIntAndHupRemoveTheScratchFile) {
    Make("page.htm", "the good page");
    ASSERT_EQ(::mkfifo(PathOf("lines").c_str(), 0600), 0);
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        // Held open, so the program reads a line and then waits for more with its page begun.
        int writer = ::open(PathOf("lines").c_str(), O_RDWR);
        // On Linux, opening a fifo with O_RDWR returns at once. O_WRONLY would block here until a
        // reader came, and the reader is started only further down.
        ASSERT_GE(writer, 0);
        ASSERT_EQ(::write(writer, "apple!BT!fruit\r\n", 16), 16);
        Invocation run = Run({"thesaurus", "-o", "page.htm", "lines"});
        int errFd = -1;
        pid_t pid = test::StartTagloom(run, errFd);
        ASSERT_GT(pid, 0);
        // The signal must not arrive before the scratch file exists, or its removal would go
        // untested. The wait polls every 10 ms, at most 3000 times, so for about 30 seconds.
        for (int i = 0; i < 3000 && !test::WritesScratchIn(pid, Dir()); ++i) {
            ::usleep(10000);
        }
        EXPECT_TRUE(test::WritesScratchIn(pid, Dir())) << "the page was begun";
        ::kill(pid, signal);
        int endedBy = 0;
        test::FinishTagloom(run, pid, errFd, &endedBy);
        ::close(writer);
        // The program has to die of the signal itself: had it cleaned up and then called exit,
        // endedBy would be 0 here.
        EXPECT_EQ(endedBy, signal);
        EXPECT_EQ(ReadFile(PathOf("page.htm")), "the good page");
        ExpectNoScratch();
    }
}

TEST_F(Hostile, ClosedStandardDescriptorsNeverReceiveTheDocument) {
    Make("list.anc", "\"terms.htm#HTML\",\"HTML\"\r\n");
    Make("doc.htm", "<P>HTML and HTML</P>");
    // This reference run has all its descriptors. In the later runs a file the program opens can
    // get a freed number, as open takes the lowest one free, and anything printed to descriptor 2
    // could then land in the document.
    Invocation plain = Run({"autoanchor", "--verbose", "--anchors", "list.anc", "-o", "plain.htm",
                            "doc.htm"});
    // A fixed time and zone keep date-dependent output equal between runs, which the byte
    // comparison needs.
    plain.Env = {{"SOURCE_DATE_EPOCH", "833985022"}, {"TZ", "UTC"}};
    ASSERT_EQ(test::RunTagloom(plain).Status, 0);
    const std::string expected = ReadFile(PathOf("plain.htm"));
    ASSERT_NE(expected.find("<A NAME="), std::string::npos);
    for (std::vector<int> closed : {std::vector<int>{2}, {1, 2}, {0, 1, 2}}) {
        Invocation run = plain;
        run.Args[5] = "out.htm";
        run.Closed = closed;
        Result r = test::RunTagloom(run);
        EXPECT_EQ(r.Status, 0) << closed.size();
        EXPECT_EQ(ReadFile(PathOf("out.htm")), expected) << closed.size();
    }
}

TEST_F(Hostile, EndlessInputsEndSoonWithAMessage) {
    Make("list.anc", List(3));
    Make("doc.htm", "<P>term 1</P>");
    struct Case {
        std::vector<std::string> args;
        // For /dev/zero. /dev/urandom fills the list, or (when two commas start a line, which
        // leaves every later field aside) runs into the bound like /dev/zero.
        std::string zeroMessage;
    };
    const std::string tooLarge = "tagloom: File too large to process: /dev/zero\n";
    const std::vector<Case> cases = {
        {{"sort", "-o", "out", "/dev/zero"}, tooLarge},
        {{"page", "-o", "out", "/dev/zero"}, tooLarge},
        {{"anchors", "-o", "out", "/dev/zero"}, tooLarge},
        {{"headings", "-o", "out", "/dev/zero"}, tooLarge},
        {{"autoanchor", "--anchors", "/dev/zero", "-o", "out", "doc.htm"}, tooLarge},
        {{"autolink", "--anchors", "list.anc", "-o", "out", "/dev/zero"}, tooLarge},
        {{"thesaurus", "-o", "out", "/dev/zero"},
         "tagloom: Error 100 reading input file: /dev/zero (File too large)\n"},
    };
    for (const Case& c : cases) {
        for (const std::string device : {"/dev/zero", "/dev/urandom"}) {
            if (c.args[0] == "thesaurus" && device == "/dev/urandom") {
                continue;  // its first Ctrl-Z ends the text, as in any thesaurus file
            }
            Invocation run = Run(c.args);
            for (std::string& arg : run.Args) {
                arg = arg == "/dev/zero" ? device : arg;
            }
#ifndef TAGLOOM_UNDER_ASAN
            // At 104857600 bytes of address space, a program that kept storing its input would
            // soon run out. AddressSanitizer reserves far more than that for its shadow memory,
            // hence the condition.
            run.MemoryLimit = 100 << 20;
#endif
            Result r = test::RunTagloom(run);
            EXPECT_EQ(r.Status, 2) << c.args[0] << " " << device << ": " << r.Err;
            if (device == "/dev/zero") {
                EXPECT_EQ(r.Err, c.zeroMessage) << c.args[0];
            } else {
                // The random bytes decide which error comes first, so only the prefix is fixed;
                // rfind with position 0 matches at the start alone.
                EXPECT_EQ(r.Err.rfind("tagloom: ", 0), 0u) << c.args[0] << ": " << r.Err;
            }
            EXPECT_FALSE(fs::exists(PathOf("out"))) << c.args[0];
        }
    }
}

TEST_F(Hostile, ResultsGoToTheirDestinationAsTheyAreWritten) {
#ifdef TAGLOOM_UNDER_ASAN
    GTEST_SKIP() << "the sanitizer runtime needs more address space than the limit leaves";
#else
    // A link for every anchor after every byte: a result far larger than the memory allowed.
    std::string list;
    for (int i = 0; i < 100; ++i) {
        // Terms are 1 to 5 bytes long, twenty anchors of each length, so nearly every byte of the
        // page ends a match for all 100. That makes about 6.5 million links of at least 22 bytes,
        // over 140 MB against a limit of about 105 MB.
        list += "\"t.htm#" + std::to_string(i) + "\",\"" + std::string(1 + i % 5, 'a') + "\"\r\n";
    }
    Make("list.anc", list);
    Make("page.htm", std::string(65000, 'a'));
    Invocation run = Run({"autolink", "--anchors", "list.anc", "page.htm"});
    run.OutPath = "/dev/null";
    run.MemoryLimit = 100 << 20;
    Result r = test::RunTagloom(run);
    EXPECT_EQ(r.Status, 0) << r.Err;
#endif
}

}  // namespace
}  // namespace tagloom
