#pragma once
// Pages shown in a browser's tabs that follow their files: whenever a page's file, or a
// stylesheet, script or image it links in its own folder tree, has changed on disk, its
// tab reloads, as the browser's own reload does (scroll position kept). The owner runs
// the watch's descriptors in its message loop, hands what the watch's Pump gives to
// Changed, and tells Loaded at each load event of a tab.

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "devtools/client.h"
#include "preview/file_watch.h"

namespace tagloom::preview {

using devtools::TabId;

// The local file a browser's address names (a file: URL); nothing for any other.
std::optional<std::string> FileOfAddress(std::string_view address);

class Follower {
  public:
    Follower(devtools::DevToolsClient& client, FileWatch& watch) : client_(client), watch_(watch) {}

    // The tab shows the page at `path` (absolute) and follows it from now on.
    void Follow(TabId tab, const std::string& path);
    void Forget(TabId tab);
    bool Follows(TabId tab) const { return pages_.count(tab) != 0; }

    // Files whose changes have settled (FileWatch::Pump): every page that shows or links
    // one of them reloads, once, if its file is there (a page being saved anew reloads
    // when it is back).
    void Changed(const std::vector<std::string>& files);
    // A tab's page has loaded: what it links is read again. True when the load was a
    // reload we asked for.
    bool Loaded(TabId tab);

    // Called when a reload is asked for, with the page and the changed files behind it.
    std::function<void(TabId, const std::string& page, const std::vector<std::string>& files)>
        OnReload;

  private:
    struct Page {
        std::string Path;
        std::vector<std::string> Linked;
        bool Reloading = false;
    };
    void ReadLinks(Page& page);
    void UpdateWatch();

    devtools::DevToolsClient& client_;
    FileWatch& watch_;
    std::map<TabId, Page> pages_;
};

}  // namespace tagloom::preview
