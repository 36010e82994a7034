/*
 * Exercises the window system beneath the programs: handles, z-order, focus, the message queue and
 * its idle hook, the clipboard, global memory, the clock, icons and the cursor, all on a headless
 * desktop. Windows of the Logger class write "caption:wParam" to log_ for WM_USER + 7, so the log
 * shows which window was reached and in what order. Sent messages run at once, while posted ones
 * wait for DispatchPosted, Pump or RunMessageLoop. A scripted user acts while the loop runs, so
 * its steps are queued before the loop starts. The last test needs no desktop and works on
 * environment variables.
 */
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>

#include <string>
#include <vector>

#include "win/api.h"
#include "win/clipboard.h"
#include "win/desktop.h"
#include "win/dialog.h"
#include "win/headless/headless.h"
#include "win/windows_directory.h"

namespace win {
namespace {

// A desktop with a class whose windows log what they receive.
class DesktopTest : public ::testing::Test {
  protected:
    // Failures of the scripted user are only collected here; the tests that run a script compare
    // failures_ themselves, and one of them expects an entry.
    void SetUp() override {
        desk_.User().OnFailure([this](const std::string& m) { failures_.push_back(m); });
        RegisterClass({[this](HWND h, UINT msg, WPARAM w, LPARAM l) -> LRESULT {
                           if (msg == WM_USER + 7) {
                               log_.push_back(GetWindowText(h) + ":" + std::to_string(w));
                           }
                           return DefWindowProc(h, msg, w, l);
                       },
                       0, 0, "Logger"});
    }
    HWND Top(const char* caption, std::uint32_t exStyle = 0) {
        return CreateWindowEx(exStyle, "Logger", caption, WS_POPUP | WS_CAPTION | WS_VISIBLE, 0, 0,
                              100, 50, 0, 0, 0);
    }
    // The id is passed in the menu parameter, which for a child window holds its id. The caption
    // is made from it, so id 1 gives "c1".
    HWND Child(HWND parent, int id) {
        return CreateWindowEx(0, "Logger", "c" + std::to_string(id), WS_CHILD | WS_VISIBLE, 0, 0,
                              10, 10, parent, id, 0);
    }
    // Lists the captions from the top of the z-order down, until there is no next window.
    std::vector<std::string> TopOrder() {
        std::vector<std::string> order;
        for (HWND h = GetTopWindow(0); h != 0; h = GetNextWindow(h, GW_HWNDNEXT)) {
            order.push_back(GetWindowText(h));
        }
        return order;
    }
    headless::HeadlessDesktop desk_;
    std::vector<std::string> log_;
    std::vector<std::string> failures_;
};

TEST_F(DesktopTest, StaleHandlesAreCaughtAndNeverReused) {
    HWND a = Top("a");
    HWND child = Child(a, 5);
    // Posted while the window is still alive, so the queue holds a message whose target is gone by
    // the time it is dispatched.
    PostMessage(a, WM_USER + 7, 1, 0);
    EXPECT_TRUE(DestroyWindow(a));
    EXPECT_FALSE(IsWindow(a));
    EXPECT_FALSE(IsWindow(child));  // children go with their parent
    EXPECT_EQ(SendMessage(a, WM_USER + 7, 2, 0), 0);
    EXPECT_FALSE(PostMessage(a, WM_USER + 7, 3, 0));
    EXPECT_EQ(GetWindowText(a), "");
    EXPECT_EQ(GetWindow(a, GW_CHILD), 0u);
    EXPECT_EQ(GetDlgItem(a, 5), 0u);
    EXPECT_FALSE(DestroyWindow(a));
    EXPECT_FALSE(desk_.Desk().DispatchPosted());  // the message to the dead window is dropped
    EXPECT_TRUE(log_.empty());
    // A new window gets a fresh handle, so an old handle kept somewhere cannot come to mean a
    // different window.
    HWND b = Top("b");
    EXPECT_NE(b, a);
    EXPECT_NE(b, child);
    EXPECT_FALSE(IsWindow(0));
    EXPECT_TRUE(IsWindow(GetDesktopWindow()));
    EXPECT_FALSE(DestroyWindow(GetDesktopWindow()));
}

TEST_F(DesktopTest, WindowDestroyingItselfWhileHandlingAMessage) {
    HWND a = Top("a");
    SetWindowProc(a, [](HWND h, UINT msg, WPARAM w, LPARAM l) -> LRESULT {
        if (msg == WM_USER) {
            DestroyWindow(h);
            return GetWindowText(h).size();  // still safe: the handle is simply stale
        }
        return DefWindowProc(h, msg, w, l);
    });
    // The destroyed window's caption reads as empty, so its length is 0; a live "a" would have
    // given 1.
    EXPECT_EQ(SendMessage(a, WM_USER, 0, 0), 0);
    EXPECT_FALSE(IsWindow(a));
}

TEST_F(DesktopTest, ZOrderOfTopLevelWindowsAndChildren) {
    HWND a = Top("a");
    HWND b = Top("b");
    HWND c = Top("c");
    EXPECT_EQ(TopOrder(), (std::vector<std::string>{"c", "b", "a"}));  // newest on top
    SetFocus(a);  // activating brings a window to the top
    EXPECT_EQ(TopOrder(), (std::vector<std::string>{"a", "c", "b"}));
    EXPECT_EQ(GetActiveWindow(), a);
    HWND onTop = Top("t", WS_EX_TOPMOST);
    // Focus lifts b above the ordinary windows but not above the topmost one: t, a, c, b becomes
    // t, b, a, c.
    SetFocus(b);
    EXPECT_EQ(TopOrder(), (std::vector<std::string>{"t", "b", "a", "c"}));
    ShowWindow(c, SW_HIDE);
    ShowWindow(c, SW_SHOWNOACTIVATE);  // shown without activation: stays where it was
    EXPECT_EQ(TopOrder(), (std::vector<std::string>{"t", "b", "a", "c"}));
    // SW_SHOW activates, even for a window that is already visible, so c moves up to just below t.
    ShowWindow(c, SW_SHOW);
    EXPECT_EQ(TopOrder(), (std::vector<std::string>{"t", "c", "b", "a"}));
    DestroyWindow(onTop);

    // Children in creation order, the first made at the top.
    HWND c1 = Child(a, 1), c2 = Child(a, 2), c3 = Child(a, 3);
    EXPECT_EQ(GetWindow(a, GW_CHILD), c1);
    EXPECT_EQ(GetTopWindow(a), c1);
    EXPECT_EQ(GetNextWindow(c1, GW_HWNDNEXT), c2);
    EXPECT_EQ(GetWindow(c2, GW_HWNDNEXT), c3);
    EXPECT_EQ(GetWindow(c3, GW_HWNDNEXT), 0u);
    EXPECT_EQ(GetWindow(c3, GW_HWNDPREV), c2);
    EXPECT_EQ(GetWindow(c2, GW_HWNDFIRST), c1);
    EXPECT_EQ(GetWindow(c1, GW_HWNDLAST), c3);
    EXPECT_EQ(GetParent(c2), a);
    EXPECT_EQ(GetDlgItem(a, 3), c3);
    EXPECT_EQ(GetWindowWord(c3, GWW_ID), 3u);
    DestroyWindow(c2);
    EXPECT_EQ(GetWindow(c1, GW_HWNDNEXT), c3);

    // A null class name matches windows of any class.
    EXPECT_EQ(FindWindow(nullptr, "b"), b);
    EXPECT_EQ(FindWindow("LOGGER", "b"), b);  // class names without regard to case
    EXPECT_EQ(FindWindow("Other", "b"), 0u);
    EXPECT_EQ(FindWindow(nullptr, "c1"), 0u);  // only top-level windows
}

TEST_F(DesktopTest, VisibilityAndFocus) {
    HWND a = Top("a");
    HWND child = Child(a, 1);
    EXPECT_TRUE(IsWindowVisible(child));
    // SetFocus returns the window that had the focus before, here none. A refused call returns 0
    // as well, so GetFocus is what shows that this one worked.
    EXPECT_EQ(SetFocus(child), 0u);
    EXPECT_EQ(GetFocus(), child);
    ShowWindow(a, SW_HIDE);
    EXPECT_FALSE(IsWindowVisible(child));  // hidden with its parent
    EXPECT_EQ(GetFocus(), 0u);
    EXPECT_EQ(SetFocus(12345), 0u);  // a stale handle changes nothing
    EXPECT_EQ(GetFocus(), 0u);
}

TEST_F(DesktopTest, SentMessagesRunAtOncePostedOnesInOrderLater) {
    HWND a = Top("a");
    HWND b = Top("b");
    PostMessage(a, WM_USER + 7, 1, 0);
    SendMessage(b, WM_USER + 7, 2, 0);
    PostMessage(b, WM_USER + 7, 3, 0);
    PostMessage(a, WM_USER + 7, 4, 0);
    EXPECT_EQ(log_, (std::vector<std::string>{"b:2"}));
    // DispatchPosted returns false once nothing is left, which ends the loop. The posted messages
    // keep their order across windows, a, b, a, rather than being grouped by window.
    while (desk_.Desk().DispatchPosted()) {
    }
    EXPECT_EQ(log_, (std::vector<std::string>{"b:2", "a:1", "b:3", "a:4"}));
}

TEST_F(DesktopTest, IdleHookRunsWhenTheQueueIsEmptyAndNeverInsideAModalDialog) {
    HWND a = Top("a");
    std::vector<std::string> events;
    int idle = 0;
    bool idleInsideModal = false;
    SetWindowProc(a, [&](HWND h, UINT msg, WPARAM w, LPARAM l) -> LRESULT {
        if (msg == WM_USER) {
            // The entry carries the number of idle passes so far, so the order of messages and
            // idle passes can be read from the events.
            events.push_back("message " + std::to_string(idle));
            return 0;
        }
        // Closing the window is what ends RunMessageLoop; the 0 given here is the code it returns.
        if (msg == WM_DESTROY) {
            PostQuitMessage(0);
        }
        return DefWindowProc(h, msg, w, l);
    });
    desk_.User().Then([&] {
        PostMessage(a, WM_USER, 0, 0);
        PostMessage(a, WM_USER, 0, 0);
    });
    // The answer to the dialog is scripted before the step that opens it, because DialogBox does
    // not return until the dialog has ended.
    desk_.User().Answer({std::nullopt,
                         [&](HWND) {
                             int before = idle;
                             // Two signs of an idle pass are checked: RunIdle saying that it ran,
                             // and the counter moving. The count is taken first so that a pass
                             // inside this very call is noticed.
                             idleInsideModal = desk_.Desk().RunIdle() || idle != before;
                         },
                         {},
                         IDOK});
    desk_.User().Then([&] {
        DialogTemplate t = InputDialogTemplate();
        DialogBox(0, t, a, [](HWND d, UINT m, WPARAM w, LPARAM) {
            if (m == WM_COMMAND) {
                // The button's id becomes the dialog's result.
                EndDialog(d, LOWORD(w));
            }
            return m == WM_COMMAND;
        });
    });
    // The hook asks to run again until the clock has moved 50 ms on.
    std::uint32_t start = GetTickCount();
    desk_.Front().SetIdleStep(&desk_.Clock(), 10);
    // Takes the start time again as the last scripted step, so the 50 ms are counted from after
    // the dialog.
    desk_.User().Then([&] { start = GetTickCount(); });
    // Returning true asks for another idle pass. The difference of unsigned ticks stays right even
    // if the counter wraps.
    int code = RunMessageLoop([&] {
        ++idle;
        events.push_back("idle");
        return GetTickCount() - start < 50;
    });
    EXPECT_EQ(code, 0);
    EXPECT_FALSE(idleInsideModal);
    // Both posted messages came before the next idle pass.
    ASSERT_GE(events.size(), 4u);
    EXPECT_EQ(events[0], "idle");
    // Both entries say 1: the first idle pass came before them and the second had not yet run.
    EXPECT_EQ(events[1], "message 1");
    EXPECT_EQ(events[2], "message 1");
    EXPECT_EQ(events[3], "idle");
    EXPECT_GE(GetTickCount() - start, 50u);
    EXPECT_FALSE(IsWindow(a));  // with nothing more to do, the user closed the window
    EXPECT_TRUE(failures_.empty());
}

TEST_F(DesktopTest, TheLoopHearsOutsideProcessesWhileThePersonWaits) {
    HWND a = Top("a");
    SetWindowProc(a, [](HWND h, UINT msg, WPARAM w, LPARAM l) -> LRESULT {
        if (msg == WM_DESTROY) {
            PostQuitMessage(0);
        }
        return DefWindowProc(h, msg, w, l);
    });
    int fds[2];
    // Reading an empty non-blocking pipe returns -1 at once, so Pump cannot hang the loop.
    ASSERT_EQ(::pipe2(fds, O_NONBLOCK), 0);
    std::string heard;
    int id = 0;
    DescriptorSource source;
    source.Descriptors = [&] { return std::vector<WatchedDescriptor>{{fds[0], false}}; };
    // Data is added to heard, and 0 means that the write end is closed. A negative result, such as
    // for an empty pipe, is passed over. The source's id is captured by reference because
    // AddDescriptorSource hands it out only after this function has been stored in the source.
    source.Pump = [&] {
        char buffer[16];
        long n = ::read(fds[0], buffer, sizeof buffer);
        if (n > 0) {
            heard.append(buffer, static_cast<std::size_t>(n));
        } else if (n == 0) {
            desk_.Desk().RemoveDescriptorSource(id);  // the other end is gone: so is the source
            heard += "|end";
        }
    };
    id = desk_.Desk().AddDescriptorSource(source);
    // The script runs in step with the pipe: write "hi", wait until it was heard, close the write
    // end, then wait until the source has removed itself. The last wait has a condition that stays
    // false, so it must run out and report the text given as its third argument.
    desk_.User().Then([&] { ASSERT_EQ(::write(fds[1], "hi", 2), 2); });
    desk_.User().WaitFor([&] { return heard == "hi"; }, 10000, "hi");
    desk_.User().Then([&] { ::close(fds[1]); });
    desk_.User().WaitFor([&] { return !desk_.Desk().HasDescriptorSources(); }, 10000, "the end");
    desk_.User().WaitFor([] { return false; }, 20, "what never comes");
    RunMessageLoop([] { return false; });
    EXPECT_EQ(heard, "hi|end");
    EXPECT_EQ(failures_, (std::vector<std::string>{"waited in vain for what never comes"}));
    // The wait that ran out did not stop the script from finishing: the window was still closed
    // and the loop ended.
    EXPECT_FALSE(IsWindow(a));
    ::close(fds[0]);
}

TEST_F(DesktopTest, ClipboardOpenedByAnotherWindowFails) {
    HWND a = Top("a");
    HWND b = Top("b");
    EXPECT_FALSE(EmptyClipboard());  // not open
    EXPECT_FALSE(CloseClipboard());
    ASSERT_TRUE(OpenClipboard(a));
    EXPECT_FALSE(OpenClipboard(b));
    EXPECT_TRUE(OpenClipboard(a));  // the window that holds it may open it again
    EXPECT_TRUE(EmptyClipboard());
    // GHND memory starts as zeros, so copying three bytes into a block of four leaves the
    // terminating zero in place.
    HGLOBAL block = GlobalAlloc(GHND, 4);
    std::memcpy(GlobalLock(block), "abc", 3);
    // On success the block belongs to the clipboard, so the test must not free it; EmptyClipboard
    // does that further down.
    EXPECT_EQ(SetClipboardData(CF_TEXT, block), block);
    EXPECT_TRUE(CloseClipboard());
    EXPECT_EQ(GetClipboardData(CF_TEXT), 0u);  // only while open
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
    {
        // Opens the clipboard for b until the end of the block, which is why a is refused inside
        // it and succeeds right after.
        ClipboardSession session(b);
        ASSERT_TRUE(session.IsOpen());
        EXPECT_EQ(session.Text(), "abc");
        EXPECT_FALSE(OpenClipboard(a));
    }
    EXPECT_TRUE(OpenClipboard(a));  // the session closed it
    EmptyClipboard();
    CloseClipboard();
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_TEXT));
    EXPECT_EQ(GlobalSize(block), 0u);  // emptying freed the block the clipboard owned
    // A window destroyed while it holds the clipboard open lets it go.
    OpenClipboard(b);
    DestroyWindow(b);
    EXPECT_TRUE(OpenClipboard(a));
    CloseClipboard();
}

TEST_F(DesktopTest, GlobalMemoryIsZeroFilledAndLimited) {
    HGLOBAL block = GlobalAlloc(GHND, 10);
    ASSERT_NE(block, 0u);
    EXPECT_EQ(std::string(GlobalLock(block), 10), std::string(10, '\0'));
    EXPECT_EQ(GlobalFree(block), 0u);
    EXPECT_EQ(GlobalLock(block), nullptr);
    // The limit covers what is held in total, not a single block: 101 is refused, 100 fits, and
    // then not even 1 more. While those 100 are held a GlobalBlock of 50 is refused too; once they
    // are freed it fits.
    desk_.Desk().SetMemoryLimit(100);
    EXPECT_EQ(GlobalAlloc(GHND, 101), 0u);
    HGLOBAL most = GlobalAlloc(GHND, 100);
    EXPECT_NE(most, 0u);
    EXPECT_EQ(GlobalAlloc(GHND, 1), 0u);
    {
        GlobalBlock refused(50);
        EXPECT_FALSE(refused.Ok());
    }
    GlobalFree(most);
    GlobalBlock ok(50);
    EXPECT_TRUE(ok.Ok());
}

TEST_F(DesktopTest, TickCountComesFromTheTestClockAndWraps) {
    // 0xFFFFFFF0 + 0x20 passes 2^32 and leaves 0x10. Unsigned subtraction still gives the time
    // passed: 0x10 - 0xFFFFFFF0 = 0x20.
    desk_.Clock().Set(0xFFFFFFF0u);
    EXPECT_EQ(GetTickCount(), 0xFFFFFFF0u);
    desk_.Clock().Advance(0x20);
    EXPECT_EQ(GetTickCount(), 0x10u);
}

TEST_F(DesktopTest, StaticIconControlPaintsItsIcon) {
    HINSTANCE module = desk_.Desk().AddModule("/opt/prog/prog.exe");
    HICON icon = AddIconResource(module, "Picture", "<svg/>");
    EXPECT_EQ(LoadIcon(module, "PICTURE"), icon);  // resource names ignore letter case
    EXPECT_EQ(LoadIcon(module, "Other"), 0u);
    EXPECT_EQ(LoadIcon(0, "Picture"), 0u);
    EXPECT_EQ(GetModuleFileName(module), "/opt/prog/prog.exe");
    // The size counts the terminating zero, so 5 leaves four characters, "/opt".
    EXPECT_EQ(GetModuleFileName(module, 5), "/opt");
    HWND a = Top("a");
    // With SS_ICON the caption names the icon resource, looked up in the module passed as the
    // instance; "picture" finds "Picture".
    HWND pic = CreateWindowEx(0, "STATIC", "picture", WS_CHILD | WS_VISIBLE | SS_ICON, 0, 0, 32, 32,
                              a, 1, module);
    // Painting happens when messages are pumped, not when the window is created, so Painted is
    // read only after this.
    desk_.Pump();
    const WindowRecord* w = desk_.Desk().Info(pic);
    ASSERT_EQ(w->Painted.size(), 1u);
    EXPECT_EQ(w->Painted[0].Icon, icon);
    // A repaint with erase draws it once again, not on top of the old picture.
    InvalidateRect(pic, nullptr, true);
    desk_.Pump();
    EXPECT_EQ(desk_.Desk().Info(pic)->Painted.size(), 1u);
    EXPECT_FALSE(desk_.Desk().Info(pic)->Invalid);
}

TEST_F(DesktopTest, CursorGoesToTheFrontEnd) {
    HCURSOR wait = LoadCursor(0, Cursor::Wait);
    // SetCursor returns the cursor it replaces, which is how the arrow is put back below.
    HCURSOR previous = SetCursor(wait);
    EXPECT_EQ(desk_.Front().CurrentCursor(), Cursor::Wait);
    SetCursor(previous);
    EXPECT_EQ(desk_.Front().CurrentCursor(), Cursor::Arrow);
}

TEST(WindowsDirectory, FollowsXdgConfigHome) {
    // The values are copied into strings because setenv may invalidate the pointers getenv
    // returned. The flag tells an unset variable from an empty one, so it is not set again at the
    // end if it was not there before. The environment is shared by the whole test process, so
    // later tests would see what is left in it.
    std::string savedXdg = getenv("XDG_CONFIG_HOME") ? getenv("XDG_CONFIG_HOME") : "";
    bool hadXdg = getenv("XDG_CONFIG_HOME") != nullptr;
    std::string savedHome = getenv("HOME") ? getenv("HOME") : "";
    setenv("HOME", "/home/pat", 1);
    setenv("XDG_CONFIG_HOME", "/cfg", 1);
    EXPECT_EQ(GetWindowsDirectory(), "/cfg/tagloomw/");
    // A bare file name goes into the Windows directory, while a name with a slash in it is
    // returned unchanged, relative or not, even with a doubled slash.
    EXPECT_EQ(ProfileFilePath("TAGLOOMW.INI"), "/cfg/tagloomw/TAGLOOMW.INI");
    EXPECT_EQ(ProfileFilePath("/srv/web/TAGLOOMW.INI"), "/srv/web/TAGLOOMW.INI");
    EXPECT_EQ(ProfileFilePath("web//TAGLOOMW.INI"), "web//TAGLOOMW.INI");
    setenv("XDG_CONFIG_HOME", "relative", 1);  // not absolute: ignored
    EXPECT_EQ(GetWindowsDirectory(), "/home/pat/.config/tagloomw/");
    unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(GetWindowsDirectory(), "/home/pat/.config/tagloomw/");
    setenv("HOME", savedHome.c_str(), 1);
    if (hadXdg) {
        setenv("XDG_CONFIG_HOME", savedXdg.c_str(), 1);
    }
}

}  // namespace
}  // namespace win
