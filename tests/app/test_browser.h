#pragma once
// A browser for tests, registered on the headless desktop as a program WinExec can start
// ("/opt/web/testview.exe"). It offers what the program relies on of a browser, with the
// default ids and captions of the viewer settings: a top-level window of module
// testview.exe with a class icon and a child 146 holding the address box 25000; commands
// 32769 (Open Location: caption "Open Location", edit 112, OK 1), 32782 (Reload) and
// 32789 (View Source: caption "View Source", edit 128, closed by any command).

#include <string>
#include <vector>

#include "win/types.h"

namespace tagloom::test {

class TestBrowser {
  public:
    static constexpr const char* kPathname = "/opt/web/testview.exe";
    static constexpr int kOpenLocationEditId = 112;
    static constexpr int kViewSourceEditId = 128;

    // Registers the program on the current desktop.
    TestBrowser();

    // The browser's state, for the test to set and to check.
    std::string Address;  // what the address box shows after a load
    std::string Source = "<A NAME=\"top\">Top</A>";
    bool OpensDialogs = true;  // false: its dialogs never open (a hung browser)
    bool ShowsOnStart = true;  // false: started, but its window comes with MakeWindow()
    bool StartFails = false;   // false: WinExec reports it not found
    int Starts = 0;
    int Reloads = 0;
    std::vector<std::string> Loaded;        // addresses loaded through Open Location
    std::vector<int> ViewSourceClosedWith;  // the command ids that closed View Source

    win::HWND MakeWindow();  // the top-level window, made now if it is not there
    win::HWND Window() const { return window_; }
    win::HICON Icon() const { return icon_; }
    win::HWND AddressBox() const;

  private:
    void OpenLocationDialog();
    void OpenViewSourceDialog();

    win::HINSTANCE module_ = 0;
    win::HICON icon_ = 0;
    win::HWND window_ = 0;
};

}  // namespace tagloom::test
