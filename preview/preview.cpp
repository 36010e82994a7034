/*
 * Ties a browser, a file watch and a Follower together and keeps a record of what each tab shows.
 * Start makes the parts in the order they depend on each other and sets the callbacks before any
 * file is opened. From then on Pump drives everything: browser events come first, then settled
 * file changes go to the Follower, whose reloads come back as load events in Loaded.
 */
#include "preview/preview.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>

#include "base/program_file.h"

namespace tagloom::preview {

std::optional<std::string> FindProgram(const std::string& program) {
    std::string file = FindProgramFile(program);
    return file.empty() ? std::nullopt : std::optional(file);
}

std::optional<std::string> FindDefaultBrowser() {
    for (const char* name : kDefaultBrowsers) {
        if (std::optional<std::string> found = FindProgram(name)) {
            return found;
        }
    }
    return std::nullopt;
}

std::unique_ptr<Preview> Preview::Start(const devtools::BrowserOptions& browser,
                                        const std::vector<std::string>& files, std::string& error) {
    // The constructor is private, so make_unique cannot be used here.
    std::unique_ptr<Preview> preview(new Preview());
    preview->watch_ = FileWatch::Open(error);
    if (!preview->watch_) {
        return nullptr;
    }
    preview->client_ = devtools::DevToolsClient::Start(browser, error);
    if (!preview->client_) {
        return nullptr;
    }
    // The callbacks keep this plain pointer. It stays valid when the unique_ptr is returned, since
    // only the ownership moves and the object stays where it is.
    Preview* self = preview.get();
    // The Follower holds references to both objects, so they must exist first. It is declared
    // after them in the class and is therefore destroyed before them.
    preview->follower_ = std::make_unique<Follower>(*preview->client_, *preview->watch_);
    preview->follower_->OnReload = [self](TabId tab, const std::string&,
                                          const std::vector<std::string>& changed) {
        // Kept until the reloaded page has loaded, when Loaded passes it to OnReloaded.
        self->tabs_[tab].Changed = changed;
    };
    preview->client_->OnLoaded = [self](TabId tab) { self->Loaded(tab); };
    preview->client_->OnTabClosed = [self](TabId tab) {
        self->follower_->Forget(tab);
        self->tabs_.erase(tab);
    };
    for (std::size_t i = 0; i < files.size(); ++i) {
        TabId tab = devtools::kFirstTab;
        if (i == 0) {
            preview->client_->Navigate(files[i]);
        } else {
            tab = preview->client_->OpenTab(files[i]);
        }
        preview->tabs_[tab].File = files[i];
        preview->follower_->Follow(tab, files[i]);
    }
    return preview;
}

void Preview::Loaded(TabId tab) {
    auto shown = tabs_.find(tab);
    if (shown == tabs_.end()) {
        return;
    }
    // An address that is not a file: URL gives nothing, which compares unequal to any File, even
    // an empty one.
    std::optional<std::string> file = FileOfAddress(client_->Url(tab));
    if (!shown->second.Loaded && file != shown->second.File) {
        return;  // the first tab loads about:blank before the file
    }
    // The new record starts as not loaded, so a file reached through a link is reported by OnShown
    // further down, as a first showing.
    if (file != shown->second.File) {
        // The person followed a link: the tab follows the page it shows now, if it is a file.
        shown->second = Shown{file.value_or(""), false, {}};
        if (!file) {
            follower_->Forget(tab);
            return;
        }
        follower_->Follow(tab, *file);
    }
    // Called for first loads too, since it also reads the page's links again and clears the reload
    // mark. A reload the person asked for gives false here and is reported by neither callback.
    bool reload = follower_->Loaded(tab);
    if (!shown->second.Loaded) {
        shown->second.Loaded = true;
        if (OnShown) {
            OnShown(shown->second.File);
        }
    } else if (reload && OnReloaded) {
        OnReloaded(shown->second.File, shown->second.Changed);
    }
}

TabId Preview::TabOf(const std::string& file) const {
    // Tabs are looked at in the order of their ids, so the lowest one wins when several show the
    // same file.
    for (const auto& [tab, shown] : tabs_) {
        if (shown.File == file) {
            return tab;
        }
    }
    return -1;
}

std::vector<Preview::Watch> Preview::Descriptors() const {
    std::vector<Watch> watches;
    for (const devtools::DevToolsClient::Watch& w : client_->Descriptors()) {
        watches.push_back({w.Fd, w.ForWriting});
    }
    for (int fd : watch_->Descriptors()) {
        watches.push_back({fd, false});
    }
    return watches;
}

void Preview::Pump() {
    client_->Pump();
    std::vector<std::string> settled = watch_->Pump();
    // Asked after the client has been pumped, which may have brought the browser's end to light;
    // changes that settle after that are dropped.
    if (!settled.empty() && client_->Running()) {
        follower_->Changed(settled);
    }
}

bool Preview::PollOnce(int milliseconds, int extra) {
    std::vector<pollfd> fds;
    for (const Watch& w : Descriptors()) {
        fds.push_back({w.Fd, static_cast<short>(w.ForWriting ? POLLOUT : POLLIN), 0});
    }
    // Added last, so that fds.back() below is this descriptor. A negative value adds nothing.
    if (extra >= 0) {
        fds.push_back({extra, POLLIN, 0});
    }
    // Without a descriptor for the browser's end, it is seen only by looking now and then.
    if (NeedsTimer() && (milliseconds < 0 || milliseconds > 50)) {
        // Even a wait without limit (-1) then returns after 50 ms, perhaps with nothing having
        // happened, so callers must loop.
        milliseconds = 50;
    }
    ::poll(fds.data(), fds.size(), milliseconds);
    Pump();
    // A hangup or error counts as well, so a caller waiting on a pipe wakes when its other end
    // closes. If poll fails, revents keeps the 0 it was set to.
    return extra >= 0 && (fds.back().revents & (POLLIN | POLLHUP | POLLERR)) != 0;
}

bool Preview::PumpUntil(const std::function<bool()>& done, int milliseconds) {
    return devtools::PumpUntil(done, milliseconds, [this](int slice) { PollOnce(slice); });
}

}  // namespace tagloom::preview
