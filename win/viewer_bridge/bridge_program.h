#pragma once
// The viewer bridge as a program of the desktop. WinExec starts it for a Chromium-family
// browser (chromium, google-chrome, brave-browser, microsoft-edge, ...): it starts that
// browser over its DevTools pipe and puts on the desktop the windows through which the
// program drives a browser by window messages: a top-level window of the browser's
// module with the browser's icon, holding the address box; the Open Location and View
// Source dialogs. What the browser answers arrives through the message loop, which
// watches the pipe (Desktop::AddDescriptorSource).

#include <memory>
#include <string>

#include "devtools/client.h"
#include "preview/file_watch.h"
#include "preview/follower.h"
#include "win/types.h"

namespace win {

namespace devtools = tagloom::devtools;

// The browser's commands, ids and captions: those the viewer settings expect by default.
inline constexpr int kBridgeMainChildId = 146;
inline constexpr int kBridgeAddressBoxId = 25000;
inline constexpr int kBridgeOpenLocation = 32769;
inline constexpr int kBridgeReload = 32782;
inline constexpr int kBridgeViewSource = 32789;
inline constexpr const char* kBridgeOpenLocationCaption = "Open Location";
inline constexpr int kBridgeOpenLocationEditId = 112;
inline constexpr const char* kBridgeViewSourceCaption = "View Source";
inline constexpr int kBridgeViewSourceEditId = 128;
// The check box of the address window, and where its state is kept.
inline constexpr int kBridgeReloadOnChangeId = 25001;
inline constexpr const char* kBridgeReloadOnChangeCaption = "Reload when the file changes";
inline constexpr const char* kBridgeSettingsSection = "Viewer Bridge";
inline constexpr const char* kBridgeReloadOnChangeKey = "ReloadWhenTheFileChanges";

struct ViewerBridgeOptions {
    bool Headless = false;    // no window of the browser's own: for tests
    bool ShowOutput = false;  // the browser's own messages go to our standard error
    // The profile file that keeps the state of "Reload when the file changes", in a
    // section of its own; "" keeps it nowhere (the box starts on).
    std::string SettingsFile;
};

// Registers the bridge on the current desktop for the browsers it can drive. Every
// desktop does this once; registering again (a test asking for a headless browser)
// closes the browsers the earlier registration started.
void RegisterViewerBridge(const ViewerBridgeOptions& options = {});

// One browser started by the bridge and the windows that stand for it.
class ViewerBridge {
  public:
    ViewerBridge(std::unique_ptr<devtools::DevToolsClient> client, const std::string& program,
                 int show, std::string settingsFile = {});
    // Closes the browser if it still runs; its windows go first.
    ~ViewerBridge();
    ViewerBridge(const ViewerBridge&) = delete;
    ViewerBridge& operator=(const ViewerBridge&) = delete;

    HWND Window() const { return frame_; }  // 0 once closed
    HWND AddressBox() const { return addressBox_; }
    HWND ReloadOnChangeBox() const { return reloadBox_; }
    const devtools::DevToolsClient& Client() const { return *client_; }
    devtools::DevToolsClient& Client() { return *client_; }

    // Handles what the browser sent; false once the browser has ended and the bridge can go.
    bool Pump();

  private:
    LRESULT FrameProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    void Command(int id);
    void OpenLocation();
    void ShowSource(const std::string& source);
    void Ended();
    void Changed();  // an operation left bytes for the pipe
    // While the box is checked, the page follows its file, if it shows one.
    void FollowShownPage();

    std::unique_ptr<devtools::DevToolsClient> client_;
    HINSTANCE module_ = 0;
    HWND frame_ = 0;
    HWND addressBox_ = 0;
    HWND openLocation_ = 0;
    HWND viewSource_ = 0;
    HWND reloadBox_ = 0;
    std::string settingsFile_;
    std::unique_ptr<tagloom::preview::FileWatch> watch_;
    std::unique_ptr<tagloom::preview::Follower> follower_;
    int watchSource_ = 0;  // the desktop's descriptor source for the watch
};

// The bridge whose top-level window this is; nullptr for any other window.
ViewerBridge* FindViewerBridge(HWND window);

}  // namespace win
