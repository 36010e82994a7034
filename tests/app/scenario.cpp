/*
 * Starts the program on a headless desktop for each test and shuts it down afterwards, with
 * helpers to drive and inspect it. Clicks and commands are sent synchronously, then Pump handles
 * what was posted and runs the idle hook, so results can be read as soon as a helper returns.
 * Message boxes gather with the scripted user until TakeBoxes fetches and clears them. The
 * configuration directory is an environment variable of the whole process, so SetUp redirects it
 * before the program starts and TearDown puts it back.
 */
#include "tests/app/scenario.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/idle.h"
#include "app/startup.h"
#include "win/api.h"
#include "win/clipboard.h"
#include "win/dialog.h"

namespace tagloom::test {

// GoogleTest calls this to show a Box in a failure message. The stream is set back to decimal
// because it is used for more output afterwards.
void PrintTo(const Box& box, std::ostream* os) {
    *os << "{\"" << box.Caption << "\", \"" << box.Body << "\", type 0x" << std::hex << box.Type
        << std::dec << (box.OwnedByMain ? ", owned" : "") << "}";
}

void Scenario::SetUp() {
    User().OnFailure([](const std::string& message) { ADD_FAILURE() << message; });
    // The settings of the person running the tests are neither read nor written.
    if (const char* config = ::getenv("XDG_CONFIG_HOME")) {
        // Copied into a string, since the setenv below may invalidate the pointer that getenv
        // returned.
        oldConfig_ = config;
    }
    ::setenv("XDG_CONFIG_HOME", (dir_ + "/config").c_str(), 1);
    // Bare names given to ChooseFile resolve here: "out.htm" means PathOf("out.htm").
    desk_.Front().SetDialogDirectory(dir_);
    ASSERT_TRUE(StartProgram(program_, Args(), win::SW_SHOWNORMAL));
    Pump();
}

void Scenario::TearDown() {
    for (const std::string& unused : User().Unused()) {
        ADD_FAILURE() << "the scripted user's " << unused << " was never asked for";
    }
    // The program shuts down while the configuration directory still points into the scratch
    // directory.
    ShutdownProgram(program_);
    if (oldConfig_) {
        ::setenv("XDG_CONFIG_HOME", oldConfig_->c_str(), 1);
    } else {
        ::unsetenv("XDG_CONFIG_HOME");
    }
}

void Scenario::Click(int id) {
    win::HWND button = win::GetDlgItem(Main(), id);
    // A failed ASSERT leaves only this helper; the test that called it continues.
    ASSERT_NE(button, 0u) << "the main window has no control " << id;
    win::SendMessage(button, win::BM_CLICK, 0, 0);
    Pump();
}

void Scenario::SendCommand(int id) {
    win::SendMessage(Main(), win::WM_COMMAND, static_cast<win::WPARAM>(id), 0);
    Pump();
}

void Scenario::Pump() {
    desk_.Pump([this] { return OnIdle(program_); });
}

int Scenario::RunLoop() {
    return win::RunMessageLoop([this] { return OnIdle(program_); });
}

std::string Scenario::Label(int id) const {
    return win::GetDlgItemText(Main(), id);
}

Boxes Scenario::TakeBoxes() {
    Boxes boxes;
    for (const auto& b : User().Boxes()) {
        // The test against 0 keeps an ownerless box from matching a main window handle that is 0.
        boxes.push_back({b.Caption, b.Body, b.Type, b.Owner != 0 && b.Owner == Main()});
        if (b.Owner != 0 && b.Owner != Main()) {
            ADD_FAILURE() << "box \"" << b.Caption << "\" owned by a window not the main one";
        }
    }
    User().ClearBoxes();
    return boxes;
}

std::vector<std::pair<std::string, std::string>> Scenario::AnchorPairs() const {
    std::vector<std::pair<std::string, std::string>> pairs;
    for (std::size_t i = 0; i < program_.Anchors.Count(); ++i) {
        pairs.emplace_back(program_.Anchors.At(i).Target(), program_.Anchors.At(i).Text());
    }
    return pairs;
}

void Scenario::AddAnchors(const std::vector<std::pair<std::string, std::string>>& anchors) {
    for (const auto& [target, text] : anchors) {
        program_.Anchors.Append({target, text});
    }
}

std::string Scenario::Write(const std::string& name, const std::string& bytes) const {
    std::string path = PathOf(name);
    // The temporary stream is closed at the end of this statement, so the program can read the
    // file at once. Binary mode keeps CR LF as given.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

std::string Scenario::Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void Scenario::PutClipboard(const std::optional<std::string>& text) {
    win::ClipboardSession clipboard(0);
    ASSERT_TRUE(clipboard.IsOpen());
    win::EmptyClipboard();
    if (text) {
        // CF_TEXT ends with a zero byte, hence one byte more than the text.
        win::GlobalBlock block(text->size() + 1);
        ASSERT_TRUE(block.Ok());
        std::copy(text->begin(), text->end(), block.Data());
        win::SetClipboardData(win::CF_TEXT, block.Release());
    }
}

win::HWND Scenario::OtherProgramWindow() {
    if (!win::IsWindow(other_)) {
        other_ = win::CreateWindowEx(0, win::kDialogClass, "Other program",
                                     win::WS_POPUP | win::WS_CAPTION | win::WS_VISIBLE, 0, 0, 100,
                                     50, 0, 0, 0);
    }
    return other_;
}

void Scenario::LimitGlobalMemory(std::size_t bytes) {
    desk_.Desk().SetMemoryLimit(bytes);
}

std::optional<std::string> Scenario::ClipboardText() {
    win::ClipboardSession clipboard(0);
    return clipboard.Text();
}

}  // namespace tagloom::test
