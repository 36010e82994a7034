// The same input through tagloom and through the matching button of tagloomw on the
// headless desktop gives the same bytes, and --verbose tells what the window's boxes show.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "anchors/exchange.h"
#include "input/byte_source.h"
#include "input/sink.h"
#include "tests/app/scenario.h"
#include "tests/cli/run_tagloom.h"

namespace tagloom::test {
namespace {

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
};

struct ButtonCase {
    const char* Name;
    const char* InputName;
    std::string Input;
    std::vector<std::string> Args;  // tagloom's, before the input's path
    // Runs the button over the input at `path` and returns the bytes it produces.
    std::function<std::string(const std::string& path)> Window;
};

TEST_F(SameAsTheButton, GivesTheSameBytes) {
    const std::vector<ButtonCase> cases = {
        {"< A&nchors",
         "index.htm",
         "<HTML><BODY>\r\n<A NAME=\"Intro\">The <B>start</B></A>\r\n"
         "<a name=\"Two words\">Two<img src=\"x/a.gif\">lost</a></BODY>",
         {"anchors"},
         [this](const std::string& path) {
             User().ChooseFile(path);
             Click(101);
             return ListText();
         }},
        {"S&ort",
         "list.anc",
         "\"b.htm#beta\",\"beta\"\r\n\"z.htm#Zeta\",\"Zeta\"\r\n\"a.htm#alpha\",\"alpha\"\r\n"
         "\"b.htm#beta\",\"beta\"\r\n, \"no target\"\r\n",
         {"sort"},
         [this](const std::string& path) {
             // What "&Load >" reads into the list.
             FileSource source(path);
             ParseAnchorText(source, State().Anchors);
             Click(124);
             return ListText();
         }},
    };
    for (const ButtonCase& c : cases) {
        SCOPED_TRACE(c.Name);
        std::string path = Write(c.InputName, c.Input);
        Click(129);  // "&Delete": every case starts from an empty list
        std::string window = c.Window(path);
        std::string boxes = BoxLines();

        std::vector<std::string> args = {"--verbose"};
        args.insert(args.end(), c.Args.begin(), c.Args.end());
        args.push_back(path);
        Result line = RunTagloom(Invocation{args, {}, Dir(), {}, -1, {}});
        EXPECT_EQ(line.Status, 0);
        EXPECT_EQ(line.Out, window);
        EXPECT_EQ(line.Err, boxes);
        EXPECT_FALSE(window.empty());
    }
}

}  // namespace
}  // namespace tagloom::test
