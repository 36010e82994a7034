/*
 * Keeps, for each followed tab, its page's path and the local files that page links, and reloads
 * the tab when one of them changes. Follow and Loaded read the links afresh and pass the files of
 * all tabs together to the watch. Changed matches changed files against these records and marks a
 * tab as reloading; the next Loaded for that tab takes the mark back.
 */
#include "preview/follower.h"

#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "base/byte_source.h"
#include "preview/page_links.h"
#include "site/page.h"

namespace tagloom::preview {

namespace {

// A page is read this far for its links; what a page links comes early, in its head.
constexpr std::size_t kLinkReadLimit = 16u << 20;

bool IsFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

std::optional<std::string> FileOfAddress(std::string_view address) {
    if (address.substr(0, 5) != "file:") {
        return std::nullopt;
    }
    return LocalPath("/", address);
}

void Follower::Follow(TabId tab, const std::string& path) {
    // A tab not seen before gets an entry with an empty path here, which differs from the absolute
    // path given and so leads into the branch below. Following the same path again keeps the links
    // and the reload mark.
    Page& page = pages_[tab];
    if (page.Path != path) {
        page = Page{path, {}, false};
        ReadLinks(page);
        UpdateWatch();
    }
}

void Follower::Forget(TabId tab) {
    if (pages_.erase(tab) != 0) {
        UpdateWatch();
    }
}

void Follower::ReadLinks(Page& page) {
    std::string bytes;
    FileSource source(page.Path);
    while (source.Ok() && bytes.size() < kLinkReadLimit) {
        std::string_view some = source.ReadSome();
        if (!source.Ok()) {
            break;  // the end, given as a final 0
        }
        // Clipped so the total stops exactly at the limit: with 10 bytes of room left, a piece of
        // 4096 gives its first 10.
        bytes.append(some.substr(0, kLinkReadLimit - bytes.size()));
    }
    page.Linked = LinkedFiles(page.Path, site::ReadPage(bytes));
}

void Follower::UpdateWatch() {
    // Built anew from all tabs, so a stylesheet shared by two pages is listed once and stays
    // watched until neither uses it.
    std::set<std::string> files;
    for (const auto& [tab, page] : pages_) {
        files.insert(page.Path);
        files.insert(page.Linked.begin(), page.Linked.end());
    }
    watch_.Follow(files);
}

void Follower::Changed(const std::vector<std::string>& files) {
    for (auto& [tab, page] : pages_) {
        std::vector<std::string> causes;
        for (const std::string& file : files) {
            if (file == page.Path ||
                std::find(page.Linked.begin(), page.Linked.end(), file) != page.Linked.end()) {
                causes.push_back(file);
            }
        }
        // A page that is missing now is left unmarked, so a later change that finds it back can
        // still reload it.
        if (causes.empty() || !IsFile(page.Path) || client_.TabClosed(tab)) {
            continue;
        }
        // Mark and callback come before the reload is asked for, so both are in place when its
        // load event arrives.
        page.Reloading = true;
        if (OnReload) {
            OnReload(tab, page.Path, causes);
        }
        client_.Reload(tab);
    }
}

bool Follower::Loaded(TabId tab) {
    auto it = pages_.find(tab);
    if (it == pages_.end()) {
        return false;
    }
    bool ours = it->second.Reloading;
    it->second.Reloading = false;
    // ReadLinks overwrites the list, so the old one is copied to see whether the watch needs new
    // files.
    std::vector<std::string> before = it->second.Linked;
    ReadLinks(it->second);
    if (it->second.Linked != before) {
        UpdateWatch();
    }
    return ours;
}

}  // namespace tagloom::preview
