#pragma once
// The headless front end, for tests: a scripted user answers the dialogs in the order
// they were queued, every message box is recorded, and the clock is a test clock.
//
//   win::headless::HeadlessDesktop desk;          // installs the desktop
//   desk.User().ChooseFile("/tmp/x/index.htm");   // the next file dialog's answer
//   desk.User().Enter("2");                       // the next input dialog's answer
//   ... run the program's command ...
//   desk.User().Boxes()                           // what was shown
//
// An unexpected dialog (nothing queued for it, or a caption other than the expected
// one) is reported through the failure handler and answered with Cancel.

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "win/desktop.h"
#include "win/front_end.h"

namespace win::headless {

class TestClock : public Clock {
  public:
    std::uint32_t Now() override { return now_; }
    void Set(std::uint32_t ms) { now_ = ms; }
    void Advance(std::uint32_t ms) { now_ += ms; }  // wraps like the real tick count

  private:
    std::uint32_t now_ = 1000;
};

struct RecordedBox {
    std::string Caption;
    std::string Body;
    UINT Type = MB_OK;  // MB_ buttons and icon
    HWND Owner = 0;
    UINT Icon() const { return Type & MB_ICONMASK; }
    UINT Buttons() const { return Type & MB_TYPEMASK; }
};

// How the scripted user fills a modal dialog: optional check of its caption, a look at it
// before anything is typed, control texts typed in (edit controls as a person types, so
// their limit holds), keys, then a press of a button by id.
struct DialogAnswer {
    std::optional<std::string> Caption;
    std::function<void(HWND dialog)> Inspect;
    std::vector<std::pair<int, std::string>> Type;
    int Press = IDOK;  // unless the keys ended the dialog
    // Keys pressed after typing, before the button, as the dialog's keyboard reads them
    // (IsDialogMessage); a key the dialog does not take is reported as a failure.
    std::vector<MSG> Keys = {};
};

class ScriptedUser {
  public:
    // File dialogs: what the person types in the name field (a path or a name relative to
    // the dialog's directory), OK on the name the field shows, or Cancel. A directory makes
    // the dialog browse there and take the next answer; so does a No to the question a save
    // dialog asks before it replaces a file (answered with AnswerQuestion).
    void ChooseFile(std::string entry) { files_.push_back(FileAnswer{std::move(entry)}); }
    void AcceptProposal() { files_.push_back(FileAnswer{std::nullopt, true}); }
    void CancelFile() { files_.push_back(FileAnswer{}); }
    // The one-line input dialog: the text that replaces the field's content, then OK.
    void Enter(std::string text, std::optional<std::string> caption = std::nullopt);
    void CancelInput(std::optional<std::string> caption = std::nullopt);
    // Any modal dialog.
    void Answer(DialogAnswer answer) { dialogs_.push_back(std::move(answer)); }
    // A message box with more buttons than OK: the button pressed (IDYES, IDNO, IDCANCEL).
    void AnswerQuestion(int button) { questions_.push_back(button); }
    // Something the person does once the program waits for them in its message loop.
    void Then(std::function<void()> action);
    // Then the person waits, at most `milliseconds` of real time, until `condition` holds,
    // while the loop goes on with the program and the outside processes it talks to.
    // Waiting longer is a failure that names `what`.
    void WaitFor(std::function<bool()> condition, int milliseconds, std::string what);

    const std::vector<RecordedBox>& Boxes() const { return boxes_; }
    void ClearBoxes() { boxes_.clear(); }
    const std::vector<FileDialogRequest>& FileDialogs() const { return fileRequests_; }
    // Answers queued but never asked for, described for a failure message.
    std::vector<std::string> Unused() const;

    // Where failures go; the default prints them and aborts.
    void OnFailure(std::function<void(const std::string&)> handler) {
        failure_ = std::move(handler);
    }
    void Fail(const std::string& message);

  private:
    friend class HeadlessFrontEnd;
    struct FileAnswer {
        std::optional<std::string> Entry;  // typed; neither this nor Accept: Cancel
        bool Accept = false;
    };
    std::deque<FileAnswer> files_;
    std::deque<DialogAnswer> dialogs_;
    std::deque<int> questions_;
    struct Action {
        std::function<void()> Do;
        std::function<bool()> Until;  // set for a wait
        int Patience = 0;
        std::string What;
        std::optional<std::chrono::steady_clock::time_point> Deadline;
    };
    std::deque<Action> actions_;
    std::vector<RecordedBox> boxes_;
    std::vector<FileDialogRequest> fileRequests_;
    std::function<void(const std::string&)> failure_;
};

class HeadlessFrontEnd : public FrontEnd {
  public:
    explicit HeadlessFrontEnd(ScriptedUser& user) : user_(user) {}

    void RunModal(Desktop& desktop, HWND dialog) override;
    int ShowMessageBox(const MessageBoxRequest& request) override;
    std::optional<std::string> ShowFileDialog(const FileDialogRequest& request) override;
    int RunMessageLoop(Desktop& desktop) override;
    void SetCursor(Cursor cursor) override { cursor_ = cursor; }

    Cursor CurrentCursor() const { return cursor_; }
    // The directory the next file dialog starts in; the process's working directory
    // at first, then the directory of the last file chosen.
    std::string DialogDirectory() const { return directory_; }
    void SetDialogDirectory(std::string dir) { directory_ = std::move(dir); }
    // While the idle hook asks to run again and nothing else happens, the test clock (if
    // any) moves on by this much per pass, so waits reach their deadline.
    void SetIdleStep(TestClock* clock, std::uint32_t ms) {
        clock_ = clock;
        idleStep_ = ms;
    }

  private:
    ScriptedUser& user_;
    Cursor cursor_ = Cursor::Arrow;
    std::string directory_;
    TestClock* clock_ = nullptr;
    std::uint32_t idleStep_ = 0;
};

// Pumps the desktop's descriptor sources when one of their descriptors is ready within
// `milliseconds` (0: only what is ready now); says whether one was.
bool PollDescriptorSources(Desktop& desktop, int milliseconds);

// The three together: a desktop on the headless front end with a scripted user and a
// test clock. Only one may exist at a time.
class HeadlessDesktop {
  public:
    HeadlessDesktop();
    ScriptedUser& User() { return user_; }
    TestClock& Clock() { return clock_; }
    HeadlessFrontEnd& Front() { return front_; }
    Desktop& Desk() { return desktop_; }
    // Dispatches posted messages and due paints until none is left, pumps the descriptor
    // sources that are ready, then runs the idle hook once (when one is set by a running
    // loop, or the given one).
    void Pump(const std::function<bool()>& onIdle = nullptr);

  private:
    ScriptedUser user_;
    TestClock clock_;
    HeadlessFrontEnd front_;
    Desktop desktop_;
};

}  // namespace win::headless
