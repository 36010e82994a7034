// tagloomw on the real widgets driving a real browser, headless, through the viewer bridge:
// the browser's answers reach the program through the Qt loop, which watches its pipe.
#include <QCheckBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>
#include <cstdlib>

#include "app/idle.h"
#include "app/viewer_commands.h"
#include "tests/qt/fixture.h"
#include "win/api.h"
#include "win/clipboard.h"
#include "win/dialog.h"
#include "win/viewer_bridge/bridge_program.h"

namespace tagloom::test {
namespace {

// The limit for the whole session: when it runs out, the loop ends with code 1 instead of hanging.
constexpr int kPatience = 30000;  // ms

class QtRealBrowser : public QtProgram {};

TEST_F(QtRealBrowser, SwitchToAndSourceThroughTheQtLoop) {
    win::ViewerBridgeOptions options;
    options.Headless = true;
    win::RegisterViewerBridge(options);
    // The environment can name another browser; without the variable the usual Chromium path is
    // taken.
    const char* chosen = std::getenv("TAGLOOM_TEST_BROWSER");
    State().Viewer.ViewerPathname = chosen != nullptr ? chosen : "/usr/bin/chromium";
    const std::string page = "<A NAME=\"a\">A</A>\r\n";
    std::string path = WriteFile(Path("p.htm"), page);
    std::string url = "file://" + path;
    State().File.SetFromPath(path);

    Person person;
    // The box runs a loop of its own inside the command; the person's timer keeps firing there and
    // answers it.
    person.When<QMessageBox>([](QMessageBox* box) {
        EXPECT_EQ(box->windowTitle(), "Viewer loaded:");
        box->button(QMessageBox::Ok)->click();
    });
    // Switching lasts until the page is shown, Sourcing until its source is on the clipboard. In
    // Done neither branch below matches, so a late tick does nothing.
    enum class Step { Switching, Sourcing, Done } step = Step::Switching;
    QString shownInWidget;
    std::string boxShown;  // the check box's widget: its caption, checked, and after a click
    // The test looks on from a timer instead of waiting in place, because the program's waits move
    // on only while the message loop runs its idle hook.
    QTimer look;
    look.setInterval(5);
    QObject::connect(&look, &QTimer::timeout, [&] {
        // The program is still in the middle of a wait, so nothing is judged or clicked yet.
        if (State().Wait.State != WaitState::WaitNone) {
            return;
        }
        win::ViewerBridge* bridge = win::FindViewerBridge(State().ViewerWindow);
        if (step == Step::Switching && bridge != nullptr && bridge->Client().CurrentUrl() == url &&
            !bridge->Client().Loading()) {
            // If the cast gives null the text stays empty, and the comparison after the loop
            // fails.
            if (auto* box = qobject_cast<QLineEdit*>(Front().Form(bridge->AddressBox()))) {
                shownInWidget = box->text();
            }
            if (auto* box = qobject_cast<QCheckBox*>(Front().Form(bridge->ReloadOnChangeBox()))) {
                boxShown = box->text().toStdString() + (box->isChecked() ? " on" : " off");
                // The click goes to the widget, then both sides are read: "on, off off" means
                // checked before, and afterwards unchecked in the widget and in the window's own
                // state.
                box->click();
                bool model = win::SendMessage(bridge->ReloadOnChangeBox(), win::BM_GETCHECK, 0,
                                              0) == static_cast<win::LRESULT>(win::BST_CHECKED);
                boxShown +=
                    std::string(box->isChecked() ? ", on" : ", off") + (model ? " on" : " off");
            }
            // Set before the click, because Click processes events: a tick arriving during it must
            // not find Switching and click again.
            step = Step::Sourcing;
            Click(kSourceButtonId);
        } else if (step == Step::Sourcing && win::FindWindow(nullptr, "View Source") == 0) {
            // Opened anew on each tick and given up at the end of the block. Until the text equals
            // the page, line ends included, the step stays and the next tick tries again.
            win::ClipboardSession clipboard(0);
            if (clipboard.Text() == page) {
                step = Step::Done;
                win::PostQuitMessage(0);
            }
        }
    });
    look.start();
    // Queued, so that the command starts only once the loop below is running.
    QTimer::singleShot(0, [&] { Click(kSwitchToButtonId); });
    QTimer::singleShot(kPatience, [] { win::PostQuitMessage(1); });
    // Code 0 comes from the Sourcing step, 1 from the time limit.
    EXPECT_EQ(win::RunMessageLoop([&] { return OnIdle(State()); }), 0)
        << "the browser did not show the page, or its source did not come";
    EXPECT_TRUE(person.Done());
    EXPECT_EQ(shownInWidget.toStdString(), url);
    EXPECT_EQ(boxShown, "Reload when the file changes on, off off");
}

}  // namespace
}  // namespace tagloom::test
