// Every writing button of the window on a disk that fills up: the file it would replace stays
// as it was, no scratch file is left, and the box says the write failed. Every reading button
// on an endless device: it ends, and says the file is too large.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/convert_commands.h"
#include "app/viewer_settings.h"
#include "tests/app/scenario.h"
#include "tests/support/file_size_limit.h"

namespace tagloom::test {
namespace {

namespace fs = std::filesystem;

class HostileFiles : public Scenario {};

// One button under test. Run queues the answers its dialogs will ask for and then clicks; Target
// is compared before and after, and must also be the body of the last box.
struct Writer {
    const char* Name;
    std::string Target;  // the file the button replaces
    std::function<void()> Run;
};

TEST_F(HostileFiles, EveryWriterKeepsTheOldFileOnAFullDisk) {
    std::vector<std::pair<std::string, std::string>> anchors;
    std::string html;
    std::string outline;
    std::string index;
    std::string lines;
    // A hundred rounds make each text larger than the 1024 bytes allowed below. The shortest,
    // lines, comes to 1690 bytes: 15 fixed characters and one or two digits a round. Shorter input
    // might let a writer finish within the limit, and the test would then fail for want of an
    // error.
    for (int i = 0; i < 100; ++i) {
        std::string n = std::to_string(i);
        anchors.push_back({"terms.htm#t" + n, "term" + n});
        html += "<H1>Part " + n + "</H1><P>term" + n + "</P>\r\n";
        outline += "Part " + n + "\r\n\tItem " + n + "\r\n";
        index += "Part " + n + "\r\n\tItem " + n + "^item" + n + ".htm\r\n";
        lines += "term" + n + "!BT!fruit\r\n";
    }
    std::string in = Write("in.htm", html);
    std::string outlineFile = Write("outline.txt", outline);
    std::string indexFile = Write("index.idx", index);
    std::string linesFile = Write("lines.txt", lines);
    fs::create_directories(PathOf("config/tagloomw"));
    // The settings themselves are short. The line of 1500 semicolons takes the file past the
    // limit, so writing it anew with its old lines kept cannot succeed.
    std::string ini = Write("config/tagloomw/TAGLOOMW.INI",
                            "; kept by hand\r\n" + std::string(1500, ';') + "\r\n[TAGLOOMW]\r\n");
    // For buttons that read a page and write another. The answers are queued when the returned
    // function runs, not while the table is built; otherwise the answers of all rows would pile up
    // before the first click. It captures copies because it outlives this call, whose parameters
    // would be gone.
    auto rewrite = [&](int id, const std::string& target) {
        return [this, id, in, target] {
            User().ChooseFile(in);
            User().ChooseFile(target);
            User().AnswerQuestion(win::IDYES);  // the target is there: replace it
            User().Enter("*", "Text for links:");
            Click(id);
        };
    };
    // Like rewrite, but the input varies and answer queues what the converter's own options dialog
    // needs. A converter without such a dialog passes an empty function.
    auto convert = [&](int id, const std::string& input, const std::string& target,
                       std::function<void()> answer) {
        return [this, id, input, target, answer] {
            User().ChooseFile(input);
            User().ChooseFile(target);
            User().AnswerQuestion(win::IDYES);  // the target is there: replace it
            answer();
            Click(id);
        };
    };
    // One file choice is enough here, as the content comes from the anchor list and not from an
    // input file.
    auto save = [&](int id, const std::string& target) {
        return [this, id, target] {
            User().ChooseFile(target);
            User().AnswerQuestion(win::IDYES);  // the target is there: replace it
            Click(id);
        };
    };
    const std::vector<Writer> writers = {
        {"< &Save", PathOf("list.anc"), save(kSaveButtonId, PathOf("list.anc"))},
        {"To HT&ML >", PathOf("page.htm"), save(kToHtmlButtonId, PathOf("page.htm"))},
        {"Auto&anchor }", PathOf("out.htm"), rewrite(kAutoanchorButtonId, PathOf("out.htm"))},
        {"Anchor h&eadings", PathOf("out.htm"),
         rewrite(kAnchorHeadingsButtonId, PathOf("out.htm"))},
        {"Auto&link }", PathOf("out.htm"), rewrite(kAutolinkButtonId, PathOf("out.htm"))},
        {"&Indented >", PathOf("out.htm"),
         convert(kIndentedButtonId, outlineFile, PathOf("out.htm"),
                 [this] {
                     User().Answer({"Options", nullptr, {{kHeadLevelsFieldId, "1"}}});
                 })},
        {"I&ndex >", PathOf("out.htm"),
         convert(kIndexButtonId, indexFile, PathOf("out.htm"),
                 [this] {
                     User().Answer({"Convert Index Options",
                                    nullptr,
                                    {{kUrlTagFieldId, "^"}, {kIndexHeadLevelsFieldId, "1"}}});
                 })},
        {"&Thesaurus >", PathOf("out.htm"),
         convert(kThesaurusButtonId, linesFile, PathOf("out.htm"), [] {})},
        {"Set&up", ini,
         [this] {
             User().Answer(
                 {"Viewer", nullptr, {{kViewerPathnameFieldId, "/usr/bin/browser"}}, win::IDOK});
             Click(kSetupButtonId);
         }},
    };
    for (const Writer& w : writers) {
        SCOPED_TRACE(w.Name);
        // Six rows share out.htm. The first of them creates it and the later ones find it still
        // there, since a failed write must leave it alone. The INI file exists already and keeps
        // its own content.
        if (!fs::exists(w.Target)) {
            Write(fs::path(w.Target).filename().string(), "the good file");
        }
        const std::string before = Read(w.Target);
        // Clearing comes before adding, so every row starts from the same hundred anchors whatever
        // the row before did to the list. TakeBoxes then drops earlier boxes, so that those read
        // below belong to Run.
        Click(kDeleteButtonId);  // "&Delete"
        AddAnchors(anchors);
        TakeBoxes();
        {
            // The limit lasts for this block alone. It must be gone before the next row writes its
            // files.
            FileSizeLimit full(1024);
            w.Run();
        }
        Boxes boxes = TakeBoxes();
        // An assertion that stops the test, because back() on an empty list is undefined.
        ASSERT_FALSE(boxes.empty());
        // Just the last box counts: a question about replacing the file may come before it. The
        // caption is left unchecked, as the rows cover different commands.
        EXPECT_EQ(boxes.back().Type, kStop);
        EXPECT_EQ(boxes.back().Body, w.Target);
        EXPECT_EQ(Read(w.Target), before);
        EXPECT_EQ(ScratchLeftIn(Dir()), "");
    }
}

TEST_F(HostileFiles, ReadersOfAnEndlessDeviceEndWithTooLarge) {
    // One reading button. Last is the box that must close its run; the device itself is chosen in
    // the loop, so Run adds only the further answers.
    struct Reader {
        const char* Name;
        std::function<void()> Run;
        Box Last;
    };
    // /dev/zero never reports an end of file, so a reader that waits for one would hang here. It
    // has to stop by its own limit.
    const Box tooLarge{"File too large to process:", "/dev/zero", kStop, false};
    const std::vector<Reader> readers = {
        {"&Load >", [this] { Click(kLoadButtonId); }, tooLarge},
        {"< A&nchors", [this] { Click(kAnchorsButtonId); }, tooLarge},
        {"< &Headings",
         [this] {
             User().Enter("2", "Number of header levels:");
             Click(kHeadingsButtonId);
         },
         tooLarge},
        {"&Thesaurus >",
         [this] {
             // This is the second choice, the output. The loop has already queued the device as
             // the input, and the order of the two matters.
             User().ChooseFile(PathOf("out.htm"));
             Click(kThesaurusButtonId);
         },
         {"Error 100 reading input file:", "/dev/zero", kStop, false}},
    };
    for (const Reader& r : readers) {
        SCOPED_TRACE(r.Name);
        User().ChooseFile("/dev/zero");
        r.Run();
        Boxes boxes = TakeBoxes();
        ASSERT_FALSE(boxes.empty());
        EXPECT_EQ(boxes.back(), r.Last);
    }
    // The thesaurus command was given this name to write to. Its reading error must not leave even
    // an empty file behind.
    EXPECT_FALSE(fs::exists(PathOf("out.htm")));
}

}  // namespace
}  // namespace tagloom::test
