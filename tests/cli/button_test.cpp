// The same input through tagloom and through the matching button of tagloomw on the
// headless desktop gives the same bytes, and --verbose tells what the window's boxes show.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "anchors/exchange.h"
#include "app/convert_commands.h"
#include "base/sink.h"
#include "tests/app/scenario.h"
#include "tests/cli/run_tagloom.h"
#include "tests/support/examples.h"

namespace tagloom::test {
namespace {

// `text` with the run stamp of its first generated link made "<stamp>": the two runs take
// their stamps from files made at different times.
std::string Unstamped(std::string text) {
    // A stamp is ten characters of digits, "-" and "_" (blanks made "_"); an anchor's own
    // target never looks like that in these cases.
    auto isStamp = [](std::string_view s) {
        return s.size() == 10 && s.find_first_not_of("0123456789-_") == std::string_view::npos;
    };
    std::size_t link = text.find("HREF=\"#");
    while (link != std::string::npos &&
           !isStamp(std::string_view(text).substr(link + 7, std::min<std::size_t>(10, text.size() - link - 7)))) {
        link = text.find("HREF=\"#", link + 1);
    }
    if (link == std::string::npos) {
        return text;
    }
    std::string stamp = text.substr(link + 7, 10);
    for (std::size_t at = text.find(stamp); at != std::string::npos;
         at = text.find(stamp, at + 7)) {
        text.replace(at, stamp.size(), "<stamp>");
    }
    return text;
}

class SameAsTheButton : public Scenario {
  protected:
    // The anchor list as "< &Save" writes it.
    std::string ListText() {
        StringSink text;
        WriteAnchorText(State().Anchors, text);
        return text.Bytes;
    }
    // The boxes shown since the last call, as tagloom --verbose tells them.
    std::string BoxLines() {
        std::string lines;
        for (const Box& box : TakeBoxes()) {
            lines += "tagloom: " + box.Caption + (box.Body.empty() ? "" : " " + box.Body) + "\n";
        }
        return lines;
    }
    // "&Load >" of an anchor file, quietly.
    void LoadList(const std::string& path) {
        User().ChooseFile(path);
        Click(kLoadButtonId);
        TakeBoxes();
    }
    // A button that reads `in` and writes out.htm; `answer` fills its dialogs in between.
    std::string Convert(int id, const std::string& in, const std::function<void()>& answer) {
        std::filesystem::remove(PathOf("out.htm"));  // no question before it is replaced
        User().ChooseFile(in);
        User().ChooseFile(PathOf("out.htm"));
        answer();
        Click(id);
        return Unstamped(Read(PathOf("out.htm")));
    }
    std::string Rewrite(int id, const std::string& in, const std::string& linkText) {
        LoadList(PathOf("list.anc"));
        return Convert(id, in, [&] { User().Enter(linkText, "Text for links:"); });
    }
};

struct ButtonCase {
    const char* Name;
    const char* InputName;
    std::string Input;
    std::string List;               // list.anc, for the buttons that use the list
    std::vector<std::string> Args;  // tagloom's, before the input's path
    bool WritesOutHtm;              // tagloom writes out.htm, as the button does, or stdout
    // Runs the button over the input at `path` and returns the bytes it produces.
    std::function<std::string(const std::string& path)> Window;
};

const std::string kOutline = Example("outline.txt");

TEST_F(SameAsTheButton, GivesTheSameBytes) {
    const std::vector<ButtonCase> cases = {
        {"< A&nchors",
         "index.htm",
         "<HTML><BODY>\r\n<A NAME=\"Intro\">The <B>start</B></A>\r\n"
         "<a name=\"Two words\">Two<img src=\"x/a.gif\">lost</a></BODY>",
         "",
         {"anchors"},
         false,
         [this](const std::string& path) {
             User().ChooseFile(path);
             Click(kAnchorsButtonId);
             return ListText();
         }},
        {"< &Headings",
         "index.htm",
         "<H2>Getting started</H2>\r\n<h1><B>New</B> items</h3><H3>Deep</H3><H2></H2>",
         "",
         {"headings", "--levels", "2"},
         false,
         [this](const std::string& path) {
             User().ChooseFile(path);
             User().Enter("2", "Number of header levels:");
             Click(kHeadingsButtonId);
             return ListText();
         }},
        {"S&ort",
         "sort.anc",
         "\"b.htm#beta\",\"beta\"\r\n\"z.htm#Zeta\",\"Zeta\"\r\n\"a.htm#alpha\",\"alpha\"\r\n"
         "\"b.htm#beta\",\"beta\"\r\n, \"no target\"\r\n",
         "",
         {"sort"},
         false,
         [this](const std::string& path) {
             LoadList(path);
             Click(kSortButtonId);
             return ListText();
         }},
        {"To HT&ML >",
         "page.anc",
         "\"index.htm#Intro\",\"Introduction\"\r\n\"\",\"<b>x</b>\"\r\n",
         "",
         {"page"},
         true,
         [this](const std::string& path) {
             LoadList(path);
             User().ChooseFile(PathOf("out.htm"));
             Click(kToHtmlButtonId);
             return Read(PathOf("out.htm"));
         }},
        {"Auto&anchor }",
         "in.htm",
         "<P>HTML and URL.</P>\r\n<P>More HTML.</P>\r\n<A>URL</A>",
         "\"terms.htm#HTML\",\"HTML\"\r\n\"terms.htm#URL\",\"URL\"\r\n\"x\",\"More\"\r\n",
         {"autoanchor", "--anchors", "list.anc", "--link-text", "(more)"},
         true,
         [this](const std::string& path) { return Rewrite(kAutoanchorButtonId, path, "(more)"); }},
        {"Anchor h&eadings",
         "in.htm",
         "<H1>Intro</H1>\r\n<P>Text</P>\r\n<H2 ALIGN=CENTER>Part <I>one</I></H2>\r\n"
         "<H1>Intro</H1>\r\n<h3>Known</h3>",
         "\"other.htm#sec2\",\"Known\"\r\n",
         {"anchor-headings", "--anchors", "list.anc"},
         true,
         [this](const std::string& path) { return Rewrite(kAnchorHeadingsButtonId, path, "*"); }},
        {"Auto&link }",
         "in.htm",
         "<H1><A NAME=\"intro\">Intro to HTML</A></H1>\r\n<P>See the Intro.</P>\r\n",
         "\"out.htm#INTRO\",\"Intro\"\r\n\"terms.htm#HTML\",\"HTML\"\r\n",
         {"autolink", "--anchors", "list.anc", "--link-text", "(see)"},
         true,
         [this](const std::string& path) { return Rewrite(kAutolinkButtonId, path, "(see)"); }},
        {"&Indented >",
         "fruit.txt",
         kOutline,
         "",
         {"indented", "--head-levels", "1"},
         true,
         [this](const std::string& path) {
             return Convert(kIndentedButtonId, path, [&] {
                 User().Answer({"Options", nullptr, {{kHeadLevelsFieldId, "1"}}});
             });
         }},
        {"I&ndex >",
         "fruit.idx",
         "Fruit\r\n\tApples^apples.htm\r\n  Pears^pears.htm\r\nVegetables\r\n\t\tx^\r\n",
         "",
         {"index", "--url-tag", "^", "--head-levels", "1"},
         true,
         [this](const std::string& path) {
             return Convert(kIndexButtonId, path, [&] {
                 User().Answer({"Convert Index Options",
                                nullptr,
                                {{kUrlTagFieldId, "^"}, {kIndexHeadLevelsFieldId, "1"}}});
             });
         }},
        {"&Thesaurus >",
         "lines.txt",
         "Apples!SN!Edible fruit.\r\nApples!RT!Pears+Plums+\r\nFruit\r\nFruit!bt!x+y\r\n",
         "",
         {"thesaurus"},
         true,
         [this](const std::string& path) { return Convert(kThesaurusButtonId, path, [] {}); }},
    };
    for (const ButtonCase& c : cases) {
        SCOPED_TRACE(c.Name);
        std::string path = Write(c.InputName, c.Input);
        Write("list.anc", c.List);
        Click(kDeleteButtonId);  // "&Delete": every case starts from an empty list
        std::string window = c.Window(path);
        std::string boxes = BoxLines();
        ASSERT_FALSE(window.empty());

        std::vector<std::string> args = {"--verbose"};
        args.insert(args.end(), c.Args.begin(), c.Args.end());
        if (c.WritesOutHtm) {
            // The same path as the button's, so that the messages name the same file.
            args.insert(args.end(), {"-o", PathOf("out.htm")});
        }
        args.push_back(path);
        Result line = RunTagloom(Invocation{args, {}, Dir(), {}, -1, {}, {}, -1});
        EXPECT_EQ(line.Status, 0);
        EXPECT_EQ(Unstamped(c.WritesOutHtm ? Read(PathOf("out.htm")) : line.Out), window);
        EXPECT_EQ(line.Err, boxes);
    }
}

}  // namespace
}  // namespace tagloom::test
