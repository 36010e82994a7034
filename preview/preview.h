#pragma once
// Files shown in a browser, one tab each, that reload whenever they or the files they link
// change: the browser over its DevTools pipe, the folders watched, and the two tied
// together for a message loop (Descriptors, Pump), or for a plain one (PollOnce).

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "devtools/client.h"
#include "preview/file_watch.h"
#include "preview/follower.h"

namespace tagloom::preview {

// The browsers tried in turn when none is named, as they are called on PATH.
inline constexpr const char* kDefaultBrowsers[] = {
    "chromium", "chromium-browser", "google-chrome", "brave-browser", "microsoft-edge", "vivaldi",
};

// The program a name or path stands for, as a pathname is taken: a name with a "/" as it
// is, else the first executable file of that name on PATH; nothing when there is none.
std::optional<std::string> FindProgram(const std::string& program);
// The first of kDefaultBrowsers found on PATH.
std::optional<std::string> FindDefaultBrowser();

class Preview {
  public:
    // Starts the browser and shows the files (absolute paths), the first in the browser's
    // own tab. Nothing, and why in `error`, when it cannot be started.
    static std::unique_ptr<Preview> Start(const devtools::BrowserOptions& browser,
                                          const std::vector<std::string>& files,
                                          std::string& error);
    // The browser is closed (see ~BrowserProcess) and its profile goes.
    ~Preview() = default;
    Preview(const Preview&) = delete;
    Preview& operator=(const Preview&) = delete;

    struct Watch {
        int Fd = -1;
        bool ForWriting = false;
    };
    std::vector<Watch> Descriptors() const;
    bool NeedsTimer() const { return client_->NeedsTimer(); }
    void Pump();
    // Waits up to `milliseconds` (-1: until something happens) and pumps. True when
    // `extra` became readable.
    bool PollOnce(int milliseconds, int extra = -1);
    // Until `done` holds or the time is up; says whether it holds. For tests and benchmarks.
    bool PumpUntil(const std::function<bool()>& done, int milliseconds);

    // False once the browser has ended.
    bool Running() const { return client_->Running(); }

    // A file's page has loaded for the first time (a page the person went to from one of
    // ours is followed as well).
    std::function<void(const std::string& file)> OnShown;
    // A page has loaded again after a change, with the changed files behind it.
    std::function<void(const std::string& file, const std::vector<std::string>& changed)>
        OnReloaded;

    devtools::DevToolsClient& Client() { return *client_; }
    // The tab that shows the file; -1 for none.
    TabId TabOf(const std::string& file) const;

  private:
    Preview() = default;
    void Loaded(TabId tab);

    std::unique_ptr<devtools::DevToolsClient> client_;
    std::unique_ptr<FileWatch> watch_;
    std::unique_ptr<Follower> follower_;
    struct Shown {
        std::string File;
        bool Loaded = false;
        std::vector<std::string> Changed;  // behind the reload asked for
    };
    std::map<TabId, Shown> tabs_;
};

}  // namespace tagloom::preview
