// One session of commands on each front end: the headless desktop's scripted user and a
// person at the Qt widgets make the same choices, and the files and anchor lists agree.
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <filesystem>

#include "app/startup.h"
#include "tests/qt/fixture.h"
#include "win/api.h"
#include "win/dialog.h"
#include "win/headless/headless.h"

namespace tagloom::test {
namespace {

// The one named anchor here is why the list must come out as exactly one pair, target.htm#Tools
// with Tools.
const char* kTarget =
    "<HTML><BODY>\r\n<H1><A NAME=\"Tools\">Tools</A></H1>\r\n<P>The "
    "start</P>\r\n</BODY></HTML>\r\n";
// "Tools" stands here as plain text for the autolink to find. Neither page contains "see", so
// finding that in the output shows that the entered link text got there.
const char* kSource =
    "<HTML><BODY>\r\n<P>Read about Tools and the start.</P>\r\n</BODY></HTML>\r\n";

// What a session leaves behind, in a form both front ends can fill, so the two compare field by
// field. Captions holds "caption|body" for each message box, in the order shown.
struct Outcome {
    Pairs Anchors;
    std::string Output;
    std::vector<std::string> Captions;
};

// "< A&nchors" on target.htm, then "Auto&link }" from source.htm to linked.htm with the
// link text "see".
Outcome OnHeadless(const std::string& dir) {
    // Declared before the program, so it is destroyed after it.
    win::headless::HeadlessDesktop desk;
    desk.Front().SetDialogDirectory(dir);
    Program program;
    EXPECT_TRUE(StartProgram(program, {}, win::SW_SHOWNORMAL));
    // The answers are queued before the first click, because SendMessage returns only when the
    // whole command has run, its dialogs included. The first file goes to the anchors command, the
    // next two to the autolink.
    desk.User().ChooseFile("target.htm");
    desk.User().ChooseFile("source.htm");
    desk.User().ChooseFile("linked");
    desk.User().Enter("see", "Text for links:");
    for (int id : {kAnchorsButtonId, kAutolinkButtonId}) {
        win::SendMessage(win::GetDlgItem(program.MainWindow, id), win::BM_CLICK, 0, 0);
    }
    Outcome out{AnchorPairs(program), ReadFile(dir + "/linked.htm"), {}};
    for (const auto& box : desk.User().Boxes()) {
        out.Captions.push_back(box.Caption + "|" + box.Body);
    }
    ShutdownProgram(program);
    return out;
}

// The same session at the widgets. The steps must be queued in the order the windows come up,
// since the person tries only the front step: target, box, source, output, link text, box.
Outcome OnQt(const std::string& dir) {
    auto desk = OffscreenDesktop();
    desk->Front().SetDialogDirectory(dir);
    Program program;
    EXPECT_TRUE(StartProgram(program, {}, win::SW_SHOWNORMAL));
    Outcome out;
    Person person;
    auto file = [&](const char* name) {
        person.When<QFileDialog>(
            [name](QFileDialog* d) {
                TypeAndEnter(d->findChild<QLineEdit*>("fileNameEdit"), name);
            },
            name);
    };
    auto box = [&] {
        person.When<QMessageBox>([&](QMessageBox* b) {
            out.Captions.push_back((b->windowTitle() + "|" + b->text()).toStdString());
            b->button(QMessageBox::Ok)->click();
        });
    };
    file("target.htm");
    box();
    file("source.htm");
    file("linked");
    person.WhenTitled("Text for links:", [](QWidget* dialog) {
        TypeAndEnter(dialog->findChild<QLineEdit*>(), "see");
    });
    box();
    for (int id : {kAnchorsButtonId, kAutolinkButtonId}) {
        auto* button = desk->Front().Form(win::GetDlgItem(program.MainWindow, id));
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // Checked while the program still runs; the person's destructor reports by name a step left
    // over.
    EXPECT_TRUE(person.Done());
    out.Anchors = AnchorPairs(program);
    out.Output = ReadFile(dir + "/linked.htm");
    ShutdownProgram(program);
    return out;
}

TEST(BothFrontEnds, SameCommandsLeaveTheSameFilesAndList) {
    // A directory for each session, so the second cannot meet the linked.htm of the first.
    ScratchDir scratchA, scratchB;
    std::string a = scratchA.Dir().string(), b = scratchB.Dir().string();
    for (const std::string& dir : {a, b}) {
        WriteFile(dir + "/target.htm", kTarget);
        WriteFile(dir + "/source.htm", kSource);
    }
    Outcome headless = OnHeadless(a);
    Outcome qt = OnQt(b);
    // The headless outcome is held to literal values first. Comparing the two sessions alone would
    // also pass if both had produced nothing.
    EXPECT_EQ(headless.Anchors, (Pairs{{"target.htm#Tools", "Tools"}}));
    EXPECT_NE(headless.Output.find("see"), std::string::npos);
    EXPECT_EQ(qt.Anchors, headless.Anchors);
    EXPECT_EQ(qt.Output, headless.Output);
    EXPECT_EQ(qt.Captions, headless.Captions);
}

}  // namespace
}  // namespace tagloom::test
