/*
 * Stands in for a person at a desktop without a screen. Answers and actions are queued on the
 * ScriptedUser beforehand; HeadlessFrontEnd takes them from the front of their queues as the
 * program opens dialogs, asks questions or goes idle. A dialog or question that finds no answer is
 * reported through Fail and then cancelled or declined, so the program can go on. The message loop
 * runs the queued actions one at a time and, when none are left, closes the visible windows until
 * a quit is posted.
 */
#include "win/headless/headless.h"

#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "win/api.h"
#include "win/common_dialogs.h"
#include "win/dialog.h"

namespace win::headless {

namespace {

std::string WorkingDirectory() {
    std::string dir(4096, '\0');
    if (::getcwd(dir.data(), dir.size()) == nullptr) {
        return "/";
    }
    // Cuts the buffer at the terminator getcwd wrote; otherwise the path would carry thousands of
    // zero bytes.
    dir.resize(std::char_traits<char>::length(dir.c_str()));
    return dir;
}

std::string Describe(const FileDialogRequest& r) {
    return "\"" + r.Caption + "\" offering \"" + r.InitialName + "\"";
}

}  // namespace

// Queues an answer that types into the input dialog's edit field and presses OK. Without a caption
// it fits whichever dialog opens next.
void ScriptedUser::Enter(std::string text, std::optional<std::string> caption) {
    dialogs_.push_back({std::move(caption), nullptr, {{kInputEditId, std::move(text)}}, IDOK});
}

void ScriptedUser::CancelInput(std::optional<std::string> caption) {
    dialogs_.push_back({std::move(caption), nullptr, {}, IDCANCEL});
}

void ScriptedUser::Then(std::function<void()> action) {
    Action next;
    next.Do = std::move(action);
    actions_.push_back(std::move(next));
}

// The patience starts to run when the message loop first reaches this action, not at this call, so
// earlier actions do not use it up.
void ScriptedUser::WaitFor(std::function<bool()> condition, int milliseconds, std::string what) {
    Action next;
    next.Until = std::move(condition);
    next.Patience = milliseconds;
    next.What = std::move(what);
    actions_.push_back(std::move(next));
}

// Describes what is still queued, so that a script which expected more than the program did can be
// noticed. Actions are only counted, as a function has no text to show.
std::vector<std::string> ScriptedUser::Unused() const {
    std::vector<std::string> unused;
    for (const auto& f : files_) {
        unused.push_back("file dialog answer " + (f.Entry    ? "\"" + *f.Entry + "\""
                                                  : f.Accept ? std::string("OK")
                                                             : std::string("Cancel")));
    }
    for (const auto& d : dialogs_) {
        unused.push_back("dialog answer" + (d.Caption ? " for \"" + *d.Caption + "\"" : ""));
    }
    for (int q : questions_) {
        unused.push_back("question answer " + std::to_string(q));
    }
    if (!actions_.empty()) {
        unused.push_back(std::to_string(actions_.size()) + " user action(s)");
    }
    return unused;
}

// Returns when a failure handler is set, so callers must still leave the program in a state it can
// continue from. Without a handler the process aborts.
void ScriptedUser::Fail(const std::string& message) {
    if (failure_) {
        failure_(message);
        return;
    }
    std::fprintf(stderr, "scripted user: %s\n", message.c_str());
    std::abort();
}

// Plays one queued answer against the dialog in a fixed order: inspect, fill in the controls,
// press the keys, then press the button. Each path tries to leave the dialog ended, with IDCANCEL
// where the script does not fit.
void HeadlessFrontEnd::RunModal(Desktop& desktop, HWND dialog) {
    std::string caption = GetWindowText(dialog);
    if (user_.dialogs_.empty()) {
        user_.Fail("unexpected dialog \"" + caption + "\": no answer was queued for it");
        EndDialog(dialog, IDCANCEL);
        return;
    }
    // Taken off the queue before it is played, since a step below may open another dialog, which
    // must find the next answer in front.
    DialogAnswer answer = std::move(user_.dialogs_.front());
    user_.dialogs_.pop_front();
    if (answer.Caption && *answer.Caption != caption) {
        user_.Fail("expected the dialog \"" + *answer.Caption + "\" but \"" + caption +
                   "\" opened");
        EndDialog(dialog, IDCANCEL);
        return;
    }
    if (answer.Inspect) {
        answer.Inspect(dialog);
    }
    for (const auto& [id, text] : answer.Type) {
        HWND item = GetDlgItem(dialog, id);
        if (item == 0) {
            user_.Fail("dialog \"" + caption + "\" has no control " + std::to_string(id));
            continue;
        }
        if (GetClassName(item) == "EDIT") {
            // Typed over the whole content, as a person would after selecting it.
            SetFocus(item);
            SendMessage(item, EM_SETSEL, 0, MAKELPARAM(0, 0xFFFF));
            SendMessage(item, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(text.c_str()));
        } else {
            SetWindowText(item, text);
        }
    }
    for (const MSG& key : answer.Keys) {
        // A key such as Enter or Escape may already have ended the dialog; the remaining keys and
        // the button press are then skipped.
        if (desktop.DialogEnded(dialog)) {
            break;
        }
        if (!IsDialogMessage(dialog, key)) {
            user_.Fail("dialog \"" + caption + "\" did not take key message " +
                       std::to_string(key.message) + " " + std::to_string(key.wParam));
        }
    }
    if (!desktop.DialogEnded(dialog)) {
        HWND button = GetDlgItem(dialog, answer.Press);
        if (button != 0) {
            SendMessage(button, BM_CLICK, 0, 0);
        } else {
            // With no control of that id, the command is sent to the dialog directly, so IDCANCEL
            // also works on a dialog that has no Cancel button.
            SendMessage(dialog, WM_COMMAND, MAKEWPARAM(static_cast<std::uint16_t>(answer.Press), 0),
                        0);
        }
    }
    // The press may end the dialog only through a posted message, so the queue is drained first.
    // The count stops messages that keep posting new ones.
    for (int i = 0; i < 10000 && !desktop.DialogEnded(dialog) && desktop.DispatchPosted(); ++i) {
    }
    if (!desktop.DialogEnded(dialog)) {
        user_.Fail("dialog \"" + caption + "\" stayed open after pressing " +
                   std::to_string(answer.Press));
        EndDialog(dialog, IDCANCEL);
    }
}

int HeadlessFrontEnd::ShowMessageBox(const MessageBoxRequest& request) {
    // Recorded before the buttons are looked at, so plain OK boxes are kept as well, though they
    // use up no answer.
    user_.boxes_.push_back({request.Caption, request.Text, request.Type, request.Owner});
    // Strips the icon and default-button bits: MB_YESNO | MB_ICONQUESTION compares as MB_YESNO.
    UINT buttons = request.Type & MB_TYPEMASK;
    if (buttons != MB_OK) {
        if (user_.questions_.empty()) {
            user_.Fail("unexpected question \"" + request.Caption + "\" / \"" + request.Text +
                       "\": no answer was queued");
            // A yes/no box has no Cancel button, so No is its declining answer.
            return buttons == MB_YESNO ? IDNO : IDCANCEL;
        }
        int answer = user_.questions_.front();
        user_.questions_.pop_front();
        return answer;
    }
    return IDOK;
}

// Each round of the loop uses one queued answer. An entry that names a directory or a mask, or a
// choice that is not confirmed, leads to another round, so the script needs a further answer for
// it.
std::optional<std::string> HeadlessFrontEnd::ShowFileDialog(const FileDialogRequest& request) {
    user_.fileRequests_.push_back(request);
    if (directory_.empty()) {
        directory_ = WorkingDirectory();
    }
    std::string mask = request.InitialName;
    std::string dir = directory_;
    for (;;) {
        if (user_.files_.empty()) {
            user_.Fail("unexpected file dialog " + Describe(request) +
                       ": no answer was queued for it");
            return std::nullopt;
        }
        ScriptedUser::FileAnswer answer = std::move(user_.files_.front());
        user_.files_.pop_front();
        // Neither an entry nor an OK means Cancel. directory_ is left alone, so the next dialog
        // starts where this one did.
        if (!answer.Entry && !answer.Accept) {
            return std::nullopt;
        }
        std::string entry = answer.Accept ? ProposedName(mask, dir) : *answer.Entry;
        DialogEntry resolved = ResolveDialogEntry(entry, mask, dir);
        switch (resolved.What) {
            case DialogEntry::Kind::Directory:
                dir = resolved.Path;
                continue;
            case DialogEntry::Kind::Mask: {
                std::size_t slash = resolved.Path.rfind('/');
                dir = resolved.Path.substr(0, slash == 0 ? 1 : slash);
                mask = resolved.Path.substr(slash + 1);
                continue;
            }
            case DialogEntry::Kind::File: {
                if (!ConfirmChoice(request, resolved.Path)) {
                    continue;  // No: back to the dialog
                }
                std::size_t slash = resolved.Path.rfind('/');
                // Only a confirmed file moves the starting directory of later dialogs.
                directory_ = resolved.Path.substr(0, slash == 0 ? 1 : slash);
                return resolved.Path;
            }
        }
    }
}

// Waits up to the given time for a watched descriptor and lets the sources work. With nothing
// watched and no timer needed it returns at once without sleeping. True means a descriptor was
// ready, not merely that the sources were pumped.
bool PollDescriptorSources(Desktop& desktop, int milliseconds) {
    std::vector<WatchedDescriptor> watched = desktop.WatchedDescriptors();
    bool timer = desktop.DescriptorsNeedTimer();
    if (watched.empty() && !timer) {
        return false;
    }
    std::vector<pollfd> fds;
    for (const WatchedDescriptor& w : watched) {
        fds.push_back({w.Fd, static_cast<short>(w.ForWriting ? POLLOUT : POLLIN), 0});
    }
    int ready = ::poll(fds.data(), fds.size(), milliseconds);
    // Sources that need a timer are pumped even when poll timed out, since their work depends on
    // time passing rather than on input.
    if (ready > 0 || timer) {
        desktop.PumpDescriptorSources();
    }
    return ready > 0;
}

// Each turn prefers posted messages; only with an empty queue does it look at descriptors, run the
// idle hook and then take a step of the script. Closing windows comes last, once no actions remain
// and the idle work has finished or used up its allowance.
int HeadlessFrontEnd::RunMessageLoop(Desktop& desktop) {
    // While the program or the person waits on an outside process, the loop sleeps on its
    // descriptors this long at a time instead of spinning.
    constexpr int kWaitSliceMs = 5;
    int idleSpins = 0;
    int closes = 0;
    while (!desktop.QuitPosted()) {
        if (desktop.DispatchPosted()) {
            continue;
        }
        PollDescriptorSources(desktop, 0);
        bool again = desktop.RunIdle();
        // The idle hook may have posted the quit; no further user action may run then.
        if (desktop.QuitPosted()) {
            break;
        }
        if (!user_.actions_.empty()) {
            ScriptedUser::Action& next = user_.actions_.front();
            if (next.Until) {
                auto now = std::chrono::steady_clock::now();
                if (!next.Deadline) {
                    next.Deadline = now + std::chrono::milliseconds(next.Patience);
                }
                // Tested before the deadline, so a condition that came true late still counts. The
                // deadline uses real time, because outside processes do not follow the simulated
                // clock.
                if (next.Until()) {
                    user_.actions_.pop_front();
                } else if (now >= *next.Deadline) {
                    // Copied first, because the pop destroys the action that next refers to.
                    std::string what = next.What;
                    user_.actions_.pop_front();
                    user_.Fail("waited in vain for " + what);
                } else {
                    PollDescriptorSources(desktop, kWaitSliceMs);
                }
                idleSpins = 0;
                continue;
            }
            // Moved out and popped before the call, so the action can queue others or run a nested
            // loop without being started twice.
            auto action = std::move(next.Do);
            user_.actions_.pop_front();
            action();
            idleSpins = 0;
            continue;
        }
        // Idle work that keeps asking for more gets fewer than a million turns between user
        // actions. The clock is advanced on each one, so work that waits for simulated time makes
        // progress.
        if (again && ++idleSpins < 1000000) {
            if (clock_ != nullptr) {
                clock_->Advance(idleStep_);
            }
            if (desktop.HasDescriptorSources()) {
                PollDescriptorSources(desktop, kWaitSliceMs);
            }
            continue;
        }
        // The person has done all they were scripted to do: they close the window on top.
        HWND top = 0;
        for (HWND h : desktop.TopLevel()) {
            if (IsWindowVisible(h)) {
                top = h;
                break;
            }
        }
        // The limit of 100 closes ends the loop when a window ignores WM_CLOSE or new ones keep
        // appearing.
        if (top == 0 || ++closes > 100) {
            user_.Fail("the message loop waits, but no window is left to close");
            return desktop.ExitCode();
        }
        SendMessage(top, WM_CLOSE, 0, 0);
    }
    return desktop.ExitCode();
}

HeadlessDesktop::HeadlessDesktop() : front_(user_), desktop_(front_) {
    desktop_.SetClock(&clock_);
}

// Runs a single round without the message loop: posted messages, descriptor sources, the messages
// those may have posted, then one idle turn. Queued user actions are not run here.
void HeadlessDesktop::Pump(const std::function<bool()>& onIdle) {
    for (int i = 0; i < 100000 && desktop_.DispatchPosted(); ++i) {
    }
    PollDescriptorSources(desktop_, 0);
    for (int i = 0; i < 100000 && desktop_.DispatchPosted(); ++i) {
    }
    // The caller's idle function is held back while a modal dialog is open; the desktop's own idle
    // turn is taken instead.
    if (onIdle && desktop_.ModalDepth() == 0) {
        onIdle();
    } else {
        desktop_.RunIdle();
    }
}

}  // namespace win::headless
