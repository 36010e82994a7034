#include "win/viewer_bridge/bridge_program.h"

#include <algorithm>
#include <map>
#include <vector>

#include "win/api.h"
#include "win/desktop.h"
#include "win/dialog.h"
#include "win/exec.h"
#include "win/profile.h"
#include "win/text.h"
#include "win/viewer_bridge/browser_icon.h"

namespace win {

namespace {

// The names of the browsers that take --remote-debugging-pipe, as WinExec compares them.
constexpr const char* kBrowserNames[] = {
    "chromium", "chromium-browser", "chromium-freeworld",
    "chrome",   "google-chrome*",   "brave-browser*",
    "brave",    "microsoft-edge*",  "msedge",
    "vivaldi*",
};

constexpr const char kClassPrefix[] = "ViewerBridge ";
// Asks a frame of ours for its bridge; no other window answers it.
constexpr UINT kWhichBridge = WM_USER + 0x3B10;
// A 16-bit edit box held no more than this, so an end here means the end of the text.
constexpr std::uint16_t kLastPosition = 32767;

constexpr int kFrameWidth = 520;
constexpr int kBarHeight = 28;
constexpr int kCheckRowHeight = 20;

std::string FileNameOf(const std::string& path) {
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The edit boxes select to the end for EM_SETSEL with the last 16-bit position, as the
// program asks for "all of it" that way; a page source is often longer.
void SelectToEndAtLastPosition(HWND edit) {
    auto previous = std::make_shared<WNDPROC>();
    *previous = SetWindowProc(edit, [previous](HWND h, UINT msg, WPARAM w, LPARAM l) {
        if (msg == EM_SETSEL && HIWORD(static_cast<std::uintptr_t>(l)) == kLastPosition &&
            LOWORD(static_cast<std::uintptr_t>(l)) <= kLastPosition) {
            LRESULT r = (*previous)(h, msg, w, l);
            if (WindowRecord* rec = Desktop::Current().Find(h)) {
                rec->SelEnd = rec->Text.size();
            }
            return r;
        }
        return (*previous)(h, msg, w, l);
    });
}

DialogTemplate BridgeDialog(const char* caption, std::vector<DialogItem> items, int cx, int cy) {
    return {"",
            caption,
            WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | WS_VISIBLE,
            24,
            24,
            cx,
            cy,
            "System",
            10,
            "",
            std::move(items)};
}

// The browsers started under one registration. The desktop's programs hold it, so the
// browsers go with the desktop.
class BridgeRegistry {
  public:
    explicit BridgeRegistry(ViewerBridgeOptions options) : options_(options) {}
    // Its browsers close with it. With the desktop gone there is no source to remove.
    ~BridgeRegistry() {
        if (Desktop::Exists()) {
            for (const auto& [bridge, source] : sources_) {
                Desktop::Current().RemoveDescriptorSource(source);
            }
        }
        bridges_.clear();
    }

    bool Start(const std::string& program, const std::string& tail, int show) {
        devtools::BrowserOptions browser;
        browser.Program = program;
        browser.Headless = options_.Headless;
        browser.ShowOutput = options_.ShowOutput;
        std::string error;
        std::unique_ptr<devtools::DevToolsClient> client =
            devtools::DevToolsClient::Start(browser, error);
        if (!client) {
            return false;  // WinExec says so: the program was not found
        }
        auto bridge =
            std::make_unique<ViewerBridge>(std::move(client), program, show, options_.SettingsFile);
        ViewerBridge* raw = bridge.get();
        bridges_.push_back(std::move(bridge));
        // A browser still running is closed when its bridge goes, from the loop and after
        // its Pump: never inside one.
        DescriptorSource source;
        source.Descriptors = [raw] {
            std::vector<WatchedDescriptor> watched;
            for (const devtools::DevToolsClient::Watch& w : raw->Client().Descriptors()) {
                watched.push_back({w.Fd, w.ForWriting});
            }
            return watched;
        };
        source.NeedsTimer = [raw] { return raw->Client().NeedsTimer(); };
        source.Pump = [this, raw] {
            if (!raw->Pump()) {
                Remove(raw);
            }
        };
        sources_[raw] = Desktop::Current().AddDescriptorSource(std::move(source));
        if (std::string address = std::string(Trim(tail)); !address.empty()) {
            raw->Client().Navigate(address);
            Desktop::Current().DescriptorsChanged();
        }
        return true;
    }

  private:
    void Remove(ViewerBridge* bridge) {
        auto source = sources_.find(bridge);
        if (source != sources_.end()) {
            Desktop::Current().RemoveDescriptorSource(source->second);
            sources_.erase(source);
        }
        std::erase_if(bridges_, [bridge](const auto& b) { return b.get() == bridge; });
    }

    ViewerBridgeOptions options_;
    std::map<ViewerBridge*, int> sources_;
    std::vector<std::unique_ptr<ViewerBridge>> bridges_;
};

}  // namespace

void RegisterViewerBridge(const ViewerBridgeOptions& options) {
    auto registry = std::make_shared<BridgeRegistry>(options);
    for (const char* name : kBrowserNames) {
        RegisterDesktopProgramFamily(
            name, [registry](const std::string& program, const std::string& tail, int show) {
                return registry->Start(program, tail, show);
            });
    }
}

ViewerBridge::ViewerBridge(std::unique_ptr<devtools::DevToolsClient> client,
                           const std::string& program, int show, std::string settingsFile)
    : client_(std::move(client)), settingsFile_(std::move(settingsFile)) {
    // The window belongs to the browser's program file, so the program knows it by the name
    // part of its pathname; its class carries the browser's icon.
    Desktop& desktop = Desktop::Current();
    module_ = desktop.AddModule(program);
    std::string className = kClassPrefix + program;
    if (desktop.FindClass(className) == nullptr) {
        HICON icon = AddIconResource(module_, "BROWSER", BrowserIconImage(program));
        RegisterClass({DefWindowProc, module_, icon, className});
    }
    frame_ = CreateWindowEx(0, className, FileNameOf(program), WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                            CW_USEDEFAULT, kFrameWidth,
                            kBarHeight + kCheckRowHeight + GetSystemMetrics(SM_CYCAPTION) +
                                2 * GetSystemMetrics(SM_CYBORDER),
                            0, 0, module_);
    SetWindowProc(frame_,
                  [this](HWND h, UINT msg, WPARAM w, LPARAM l) { return FrameProc(h, msg, w, l); });
    HWND bar = CreateWindowEx(0, "STATIC", "", WS_CHILD | WS_VISIBLE, 0, 0, kFrameWidth, kBarHeight,
                              frame_, kBridgeMainChildId, module_);
    addressBox_ =
        CreateWindowEx(0, "EDIT", client_->CurrentUrl(),
                       WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL | ES_READONLY, 4, 4,
                       kFrameWidth - 8, kBarHeight - 8, bar, kBridgeAddressBoxId, module_);
    SelectToEndAtLastPosition(addressBox_);
    reloadBox_ = CreateWindowEx(0, "BUTTON", kBridgeReloadOnChangeCaption,
                                WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 4, kBarHeight,
                                kFrameWidth - 8, kCheckRowHeight - 2, frame_,
                                kBridgeReloadOnChangeId, module_);
    bool reload = settingsFile_.empty() ||
                  GetPrivateProfileString(kBridgeSettingsSection, kBridgeReloadOnChangeKey, "1", 8,
                                          settingsFile_) != "0";
    SendMessage(reloadBox_, BM_SETCHECK, reload ? BST_CHECKED : BST_UNCHECKED, 0);
    SetWindowDescription(reloadBox_, {},
                         "While checked, the page reloads whenever its file, or a stylesheet, "
                         "script or image it links, changes on disk.");

    // The page follows its file through a watch of its folders, which the message loop
    // watches as it watches the pipe. Without a watch the box does nothing.
    std::string error;
    watch_ = tagloom::preview::FileWatch::Open(error);
    if (watch_) {
        follower_ = std::make_unique<tagloom::preview::Follower>(*client_, *watch_);
        DescriptorSource source;
        source.Descriptors = [this] {
            std::vector<WatchedDescriptor> watched;
            for (int fd : watch_->Descriptors()) {
                watched.push_back({fd, false});
            }
            return watched;
        };
        source.Pump = [this] {
            std::vector<std::string> settled = watch_->Pump();
            if (!settled.empty() && client_->Running()) {
                follower_->Changed(settled);
                Changed();
            }
        };
        watchSource_ = desktop.AddDescriptorSource(std::move(source));
    }
    client_->OnUrlChanged = [this] {
        if (IsWindow(addressBox_)) {
            SetWindowText(addressBox_, client_->CurrentUrl());
        }
        FollowShownPage();
    };
    client_->OnLoaded = [this](devtools::TabId tab) {
        if (follower_) {
            follower_->Loaded(tab);  // what the page links now
        }
    };
    client_->OnEnded = [this] { Ended(); };
    ShowWindow(frame_, show);
}

void ViewerBridge::FollowShownPage() {
    if (!follower_) {
        return;
    }
    std::optional<std::string> file = tagloom::preview::FileOfAddress(client_->CurrentUrl());
    bool on = IsWindow(reloadBox_) && SendMessage(reloadBox_, BM_GETCHECK, 0, 0) == BST_CHECKED;
    if (on && file && client_->Running()) {
        follower_->Follow(devtools::kFirstTab, *file);
    } else {
        follower_->Forget(devtools::kFirstTab);
    }
}

ViewerBridge::~ViewerBridge() {
    client_->OnUrlChanged = nullptr;
    client_->OnEnded = nullptr;
    client_->OnLoaded = nullptr;
    if (watchSource_ != 0 && Desktop::Exists()) {
        Desktop::Current().RemoveDescriptorSource(watchSource_);
    }
    // With the desktop gone its windows are gone too.
    if (Desktop::Exists() && IsWindow(frame_)) {
        DestroyWindow(frame_);
    }
}

bool ViewerBridge::Pump() {
    client_->Pump();
    return client_->Running();
}

LRESULT ViewerBridge::FrameProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_COMMAND:
            Command(LOWORD(wParam));
            return 0;
        case WM_SETFOCUS:
            // Our window stands for the browser's: the person sees the browser come up.
            if (client_->Running()) {
                client_->BringToFront();
                Changed();
            }
            return 0;
        case WM_DESTROY:
            // Closing the window closes the browser; the bridge goes once it has ended.
            frame_ = addressBox_ = openLocation_ = viewSource_ = reloadBox_ = 0;
            FollowShownPage();
            if (client_->Running()) {
                client_->Close();
                Changed();
            }
            return 0;
        case kWhichBridge:
            return reinterpret_cast<LRESULT>(this);
        default:
            return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

void ViewerBridge::Command(int id) {
    switch (id) {
        case kBridgeReloadOnChangeId: {
            bool on = SendMessage(reloadBox_, BM_GETCHECK, 0, 0) == BST_CHECKED;
            if (!settingsFile_.empty()) {
                WritePrivateProfileString(kBridgeSettingsSection, kBridgeReloadOnChangeKey,
                                          on ? "1" : "0", settingsFile_);
            }
            FollowShownPage();
            return;
        }
        case kBridgeReload:
            client_->Reload();
            Changed();
            return;
        case kBridgeOpenLocation:
            OpenLocation();
            return;
        case kBridgeViewSource:
            // The dialog opens once the source is there; the program waits for it.
            client_->FetchSource([this](const devtools::BrowserResult& result) {
                if (result.Ok && IsWindow(frame_)) {
                    ShowSource(result.Text);
                }
            });
            Changed();
            return;
        default:
            return;
    }
}

void ViewerBridge::OpenLocation() {
    if (IsWindow(openLocation_)) {
        DestroyWindow(openLocation_);
    }
    DialogTemplate tmpl =
        BridgeDialog(kBridgeOpenLocationCaption,
                     {StaticText(-1, "Open location or file:", 6, 6, 200, 8),
                      EditBox(kBridgeOpenLocationEditId, 6, 16, 228, 12),
                      PushButton(IDOK, "OK", 146, 34, 40, 14, BS_DEFPUSHBUTTON | WS_TABSTOP),
                      PushButton(IDCANCEL, "Cancel", 192, 34, 42, 14)},
                     240, 54);
    openLocation_ =
        CreateDialog(module_, tmpl, frame_, [this](HWND dlg, UINT msg, WPARAM w, LPARAM) {
            if (msg != WM_COMMAND || (LOWORD(w) != IDOK && LOWORD(w) != IDCANCEL)) {
                return false;
            }
            std::string address = std::string(Trim(GetDlgItemText(dlg, kBridgeOpenLocationEditId)));
            DestroyWindow(dlg);
            if (LOWORD(w) == IDOK && !address.empty()) {
                client_->Navigate(address);
                Changed();
            }
            return true;
        });
    if (HWND edit = GetDlgItem(openLocation_, kBridgeOpenLocationEditId)) {
        SendMessage(edit, EM_LIMITTEXT, 0x7FFFFFFF, 0);
        SelectToEndAtLastPosition(edit);
    }
}

void ViewerBridge::ShowSource(const std::string& source) {
    if (IsWindow(viewSource_)) {
        DestroyWindow(viewSource_);
    }
    DialogTemplate tmpl =
        BridgeDialog(kBridgeViewSourceCaption,
                     {EditBox(kBridgeViewSourceEditId, 4, 4, 312, 180,
                              ES_MULTILINE | ES_READONLY | WS_BORDER | WS_TABSTOP),
                      PushButton(IDOK, "OK", 276, 188, 40, 14, BS_DEFPUSHBUTTON | WS_TABSTOP)},
                     320, 206);
    // Any command closes it: its OK, or the Cancel the program sends.
    viewSource_ = CreateDialog(module_, tmpl, frame_, [](HWND dlg, UINT msg, WPARAM w, LPARAM) {
        if (msg != WM_COMMAND || LOWORD(w) == kBridgeViewSourceEditId) {
            return false;
        }
        DestroyWindow(dlg);
        return true;
    });
    if (HWND edit = GetDlgItem(viewSource_, kBridgeViewSourceEditId)) {
        SendMessage(edit, EM_LIMITTEXT, 0x7FFFFFFF, 0);
        SetWindowText(edit, source);
        SelectToEndAtLastPosition(edit);
    }
}

void ViewerBridge::Ended() {
    // The person closed the browser: its windows go, so the program finds the handle stale.
    if (IsWindow(frame_)) {
        DestroyWindow(frame_);
    }
}

void ViewerBridge::Changed() {
    Desktop::Current().DescriptorsChanged();
}

ViewerBridge* FindViewerBridge(HWND window) {
    if (!IsWindow(window) || GetClassName(window).rfind(kClassPrefix, 0) != 0) {
        return nullptr;
    }
    return reinterpret_cast<ViewerBridge*>(SendMessage(window, kWhichBridge, 0, 0));
}

}  // namespace win
