/*
 * Checks the built-in BUTTON and EDIT controls through the messages a program sends them. The
 * fixture puts an edit with id 7 into a host window whose procedure logs the WM_COMMAND messages
 * it receives, so a test can compare exactly what the controls told their parent. Clicks,
 * selections, typing and clipboard commands go through SendMessage, which has finished by the time
 * the result is read. The number conversions of GetDlgItemInt and SetDlgItemInt are tested on the
 * same edit.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "win/api.h"
#include "win/clipboard.h"
#include "win/desktop.h"
#include "win/dialog.h"
#include "win/headless/headless.h"

namespace win {
namespace {

class Controls : public ::testing::Test {
  protected:
    // The class must be registered before the host is created from it, and the host must exist
    // before its child. WM_COMMAND carries the control's id in the low word of w, the notification
    // code in the high word and the control's handle in l. Logged messages still go on to
    // DefWindowProc.
    void SetUp() override {
        RegisterClass({[this](HWND h, UINT msg, WPARAM w, LPARAM l) -> LRESULT {
                           if (msg == WM_COMMAND) {
                               commands_.push_back({LOWORD(w), HIWORD(w), l});
                           }
                           return DefWindowProc(h, msg, w, l);
                       },
                       0, 0, "Host"});
        host_ = CreateWindowEx(0, "Host", "host", WS_POPUP | WS_VISIBLE, 0, 0, 200, 200, 0, 0, 0);
        edit_ = CreateWindowEx(0, "EDIT", "", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 0, 0, 100, 20,
                               host_, 7, 0);
    }
    std::string Text() { return GetWindowText(edit_); }
    // Both ends are packed into one LPARAM, 16 bits each, start in the low word.
    void Select(int start, int end) { SendMessage(edit_, EM_SETSEL, 0, MAKELPARAM(start, end)); }
    // Replaces the selection, or inserts at the caret when nothing is selected. Unlike
    // SetWindowText, this is held to the edit's text limit. The pointer needs to live only for the
    // call, since SendMessage is synchronous.
    void Type(const std::string& text) {
        SendMessage(edit_, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(text.c_str()));
    }
    // The session ends on return, so the edit can open the clipboard again for the next cut, copy
    // or paste.
    std::optional<std::string> Clipboard() {
        ClipboardSession session(host_);
        return session.Text();
    }
    struct Cmd {
        int id, code;
        LPARAM control;
        // Compares id, code and handle, so comparing two lists also checks the number and order of
        // the notifications.
        bool operator==(const Cmd&) const = default;
    };
    headless::HeadlessDesktop desk_;
    HWND host_ = 0, edit_ = 0;
    std::vector<Cmd> commands_;
};

TEST_F(Controls, PushButtonSendsItsIdAndHandleToItsParent) {
    HWND button = CreateWindowEx(0, "BUTTON", "&Go", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 0, 0,
                                 40, 20, host_, 42, 0);
    HWND group = CreateWindowEx(0, "button", "Group", WS_CHILD | WS_VISIBLE | BS_GROUPBOX, 0, 0, 40,
                                20, host_, -1, 0);
    SendMessage(button, BM_CLICK, 0, 0);
    SendMessage(group, BM_CLICK, 0, 0);  // a group box is not pressed
    EnableWindow(button, false);
    SendMessage(button, BM_CLICK, 0, 0);  // nor a disabled button
    // A single entry shows that neither the group box nor the disabled button sent anything.
    EXPECT_EQ(commands_, (std::vector<Cmd>{{42, BN_CLICKED, static_cast<LPARAM>(button)}}));
}

TEST_F(Controls, ACheckBoxTurnsOverWhenClickedAndTellsItsParent) {
    HWND box = CreateWindowEx(0, "BUTTON", "Reload", WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, 0, 0,
                              80, 20, host_, 43, 0);
    HWND button =
        CreateWindowEx(0, "BUTTON", "Go", WS_CHILD | WS_VISIBLE, 0, 0, 40, 20, host_, 42, 0);
    // Drops whatever was logged while the controls were made, leaving the clicks alone to be
    // compared.
    commands_.clear();
    auto checked = [](HWND h) { return SendMessage(h, BM_GETCHECK, 0, 0); };
    EXPECT_EQ(checked(box), static_cast<LRESULT>(BST_UNCHECKED));
    SendMessage(box, BM_SETCHECK, BST_CHECKED, 0);
    EXPECT_EQ(checked(box), static_cast<LRESULT>(BST_CHECKED));
    SendMessage(box, BM_CLICK, 0, 0);
    EXPECT_EQ(checked(box), static_cast<LRESULT>(BST_UNCHECKED));
    SendMessage(box, BM_CLICK, 0, 0);
    EXPECT_EQ(checked(box), static_cast<LRESULT>(BST_CHECKED));
    // Two clicks, two notifications: setting the check with BM_SETCHECK tells the parent nothing.
    EXPECT_EQ(commands_, (std::vector<Cmd>{{43, BN_CLICKED, static_cast<LPARAM>(box)},
                                           {43, BN_CLICKED, static_cast<LPARAM>(box)}}));
    // A push button has no check.
    SendMessage(button, BM_SETCHECK, BST_CHECKED, 0);
    EXPECT_EQ(checked(button), static_cast<LRESULT>(BST_UNCHECKED));
}

TEST_F(Controls, EditTextSelectionAndLimit) {
    SetWindowText(edit_, "hello world");
    EXPECT_EQ(GetWindowTextLength(edit_), 11);
    EXPECT_EQ(GetWindowText(edit_, 6), "hello");  // the size counts the terminating zero
    Select(0, 32767);  // the whole text, as the browser control asks for it
    // The end asked for, 32767, is cut back to the text's length, 11.
    EXPECT_EQ(SendMessage(edit_, EM_GETSEL, 0, 0), MAKELPARAM(0, 11));
    Select(6, 11);
    Type("there");
    EXPECT_EQ(Text(), "hello there");
    // "hello there" has 11 characters, so a limit of 12 leaves room for one "!". Replacing the
    // five of "hello" with "hi" then gives 12 - 5 + 2 = 9.
    SendMessage(edit_, EM_LIMITTEXT, 12, 0);
    Select(11, 11);
    Type("!!!");  // only one character has room
    EXPECT_EQ(Text(), "hello there!");
    Select(0, 5);
    Type("hi");  // replacing makes room
    EXPECT_EQ(Text(), "hi there!");
    SetWindowText(edit_, std::string(20, 'x'));  // the limit holds for typing only
    EXPECT_EQ(Text().size(), 20u);
    // An edit that does not scroll takes only what fits in its width: 64 pixels hold
    // seven characters of 8 pixels beside the margins.
    HWND narrow =
        CreateWindowEx(0, "EDIT", "", WS_CHILD | WS_VISIBLE | ES_RIGHT, 0, 0, 64, 24, host_, 8, 0);
    std::string typed = "100000000";
    // Nine characters are typed in one go; the seven that fit are kept and the last two dropped,
    // rather than the whole text being refused. The fixture's edit has ES_AUTOHSCROLL, so its
    // width sets no such bound.
    SendMessage(narrow, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(typed.c_str()));
    EXPECT_EQ(GetWindowText(narrow), "1000000");
}

TEST_F(Controls, EditCutCopyPasteThroughTheClipboard) {
    SetWindowText(edit_, "one two");
    Select(0, 3);
    SendMessage(edit_, WM_COPY, 0, 0);
    EXPECT_EQ(Clipboard(), "one");
    Select(4, 4);
    SendMessage(edit_, WM_COPY, 0, 0);  // nothing selected: the clipboard keeps its text
    EXPECT_EQ(Clipboard(), "one");
    // Characters 3 to 7 are " two" with its leading space, so the cut leaves "one".
    Select(3, 7);
    SendMessage(edit_, WM_CUT, 0, 0);
    EXPECT_EQ(Text(), "one");
    EXPECT_EQ(Clipboard(), " two");
    Select(0, 32767);
    SendMessage(edit_, WM_PASTE, 0, 0);
    EXPECT_EQ(Text(), " two");
    // While another window holds the clipboard open, paste does nothing.
    ASSERT_TRUE(OpenClipboard(host_));
    SendMessage(edit_, WM_PASTE, 0, 0);
    EXPECT_EQ(Text(), " two");
    CloseClipboard();
    // Bytes above 127 pass through unchanged.
    SetWindowText(edit_, "caf\xc3\xa9");
    Select(0, 32767);
    SendMessage(edit_, WM_COPY, 0, 0);
    EXPECT_EQ(Clipboard(), "caf\xc3\xa9");
}

TEST_F(Controls, GetDlgItemIntFollowsWindowsConversion) {
    // Blanks in front and leading zeros are accepted, but a plus sign, trailing letters or an
    // empty text fail with value 0. The range is that of 16 bits: up to 65535 unsigned, while
    // 32768 is already too large when signed. A minus sign is taken only in a signed conversion.
    struct Case {
        const char* text;
        bool isSigned;
        UINT value;
        bool ok;
    } cases[] = {
        {"146", false, 146, true},  {"  7", false, 7, true},  {"65535", false, 65535, true},
        {"65536", false, 0, false}, {"12x", false, 0, false}, {"", false, 0, false},
        {"-1", false, 0, false},    {"abc", false, 0, false}, {"-5", true, UINT(-5), true},
        {"32768", true, 0, false},  {"007", false, 7, true},  {"+3", false, 0, false},
    };
    for (const Case& c : cases) {
        SetWindowText(edit_, c.text);
        // Starts as the opposite of what is expected, so a call that leaves the flag unwritten
        // fails the test.
        bool ok = !c.ok;
        EXPECT_EQ(GetDlgItemInt(host_, 7, &ok, c.isSigned), c.value) << c.text;
        EXPECT_EQ(ok, c.ok) << c.text;
    }
    SetDlgItemInt(host_, 7, 1996, false);
    EXPECT_EQ(Text(), "1996");
    // The value is passed as a UINT; the signed flag makes it print as -12 rather than as a large
    // positive number.
    SetDlgItemInt(host_, 7, UINT(-12), true);
    EXPECT_EQ(Text(), "-12");
}

}  // namespace
}  // namespace win
