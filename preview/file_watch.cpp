/*
 * Keeps one inotify watch per folder and a one-shot timer, and gives out changed files once their
 * events have stopped. Follow sets the files and the folder watches; each Pump then drains the
 * events through Read, hands over what has settled and sets the timer again through Arm. All files
 * share one lastEvent_, so an event for one of them also holds back the others.
 */
#include "preview/file_watch.h"

#include <sys/inotify.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>

namespace tagloom::preview {

namespace {

// What a save does in a folder to a file of it, whichever way it is made.
constexpr std::uint32_t kFolderEvents =
    IN_MODIFY | IN_CLOSE_WRITE | IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_ONLYDIR;

std::string FolderOf(const std::string& file) {
    std::string folder = std::filesystem::path(file).parent_path().string();
    return folder.empty() ? "/" : folder;
}

}  // namespace

std::unique_ptr<FileWatch> FileWatch::Open(std::string& error) {
    std::unique_ptr<FileWatch> watch(new FileWatch());
    watch->inotify_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (watch->inotify_ < 0) {
        error = std::string("cannot watch files: ") + std::strerror(errno);
        return nullptr;
    }
    watch->timer_ = ::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    if (watch->timer_ < 0) {
        error = std::string("cannot make a timer: ") + std::strerror(errno);
        // Returning destroys the half-built watch, whose destructor closes the inotify descriptor
        // already open.
        return nullptr;
    }
    return watch;
}

FileWatch::~FileWatch() {
    for (int fd : {inotify_, timer_}) {
        if (fd >= 0) {
            ::close(fd);
        }
    }
}

void FileWatch::Follow(const std::set<std::string>& files) {
    files_ = files;
    std::set<std::string> folders;
    for (const std::string& file : files_) {
        folders.insert(FolderOf(file));
    }
    // Folders still needed keep their watch and its pending events; only the others are removed.
    for (auto it = watchOfFolder_.begin(); it != watchOfFolder_.end();) {
        if (folders.count(it->first) == 0) {
            ::inotify_rm_watch(inotify_, it->second);
            // The two maps mirror each other and must change together. The removal also queues an
            // IN_IGNORED event, which Read passes over because the entry is gone by then.
            folderOfWatch_.erase(it->second);
            it = watchOfFolder_.erase(it);
        } else {
            ++it;
        }
    }
    for (const std::string& folder : folders) {
        if (watchOfFolder_.count(folder) != 0) {
            continue;
        }
        int wd = ::inotify_add_watch(inotify_, folder.c_str(), kFolderEvents);
        // A folder that cannot be watched is passed over silently. It gets no entry, so the next
        // Follow tries it again.
        if (wd >= 0) {
            // Two spellings of one folder share a watch; the later one names it.
            std::erase_if(watchOfFolder_, [wd](const auto& entry) { return entry.second == wd; });
            watchOfFolder_[folder] = wd;
            folderOfWatch_[wd] = folder;
        }
    }
    // Pending changes of files still followed survive. A dropped file must leave both sets, or it
    // would still be reported or keep the quiet period long.
    std::erase_if(changed_, [&](const std::string& file) { return files_.count(file) == 0; });
    std::erase_if(open_, [&](const std::string& file) { return files_.count(file) == 0; });
}

void FileWatch::Read() {
    // The buffer must hold at least one whole event with its name, or read fails; 16 KiB holds
    // many.
    alignas(inotify_event) char buffer[16 * 1024];
    while (true) {
        ssize_t n = ::read(inotify_, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // The descriptor does not block, so an empty queue ends the loop here with EAGAIN.
        if (n <= 0) {
            return;
        }
        for (char* p = buffer; p < buffer + n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(p);
            // Moves on before the tests below, since each continue relies on p already standing at
            // the next event.
            p += sizeof(inotify_event) + event->len;
            if ((event->mask & IN_IGNORED) != 0) {
                // The folder went: nothing in it can be followed any longer.
                auto folder = folderOfWatch_.find(event->wd);
                if (folder != folderOfWatch_.end()) {
                    watchOfFolder_.erase(folder->second);
                    folderOfWatch_.erase(folder);
                }
                continue;
            }
            if ((event->mask & IN_Q_OVERFLOW) != 0) {
                // Events were lost: every file may have changed.
                changed_.insert(files_.begin(), files_.end());
                lastEvent_ = std::chrono::steady_clock::now();
                continue;
            }
            auto folder = folderOfWatch_.find(event->wd);
            // An event without a name concerns the folder itself.
            if (folder == folderOfWatch_.end() || event->len == 0) {
                continue;
            }
            std::string file = folder->second;
            if (file.back() != '/') {
                file += '/';
            }
            file += event->name;  // the kernel pads the name with zero bytes
            if (files_.count(file) == 0) {
                continue;
            }
            changed_.insert(file);
            if ((event->mask & (IN_MODIFY | IN_CREATE)) != 0) {
                open_.insert(file);
            }
            if ((event->mask & (IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE)) != 0) {
                open_.erase(file);
            }
            // Reached only for followed files, so other activity in the folder does not prolong
            // the wait.
            lastEvent_ = std::chrono::steady_clock::now();
        }
    }
}

void FileWatch::Arm() {
    itimerspec when{};
    if (!changed_.empty()) {
        // With the last event at 5.000 s the timer is due at 5.040 s, or at 6.000 s while a file
        // is open. With no changes the time stays zero, which disarms it.
        auto due = lastEvent_ + (open_.empty() ? kQuiet : kQuietWhileOpen);
        auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(due.time_since_epoch());
        // steady_clock is CLOCK_MONOTONIC here, the timer's clock.
        when.it_value.tv_sec = static_cast<time_t>(ns.count() / 1000000000);
        when.it_value.tv_nsec = static_cast<long>(ns.count() % 1000000000);
        if (when.it_value.tv_sec == 0 && when.it_value.tv_nsec == 0) {
            when.it_value.tv_nsec = 1;  // zero would disarm it
        }
    }
    ::timerfd_settime(timer_, TFD_TIMER_ABSTIME, &when, nullptr);
}

std::vector<std::string> FileWatch::Pump() {
    std::uint64_t expirations = 0;
    // Takes the expiry off the timer. The count goes unused, as the clock decides below.
    while (::read(timer_, &expirations, sizeof expirations) < 0 && errno == EINTR) {
    }
    // Events still queued must be read before the quiet test, because they may move lastEvent_ and
    // postpone the result.
    Read();
    std::vector<std::string> settled;
    auto quiet = open_.empty() ? kQuiet : kQuietWhileOpen;
    if (!changed_.empty() && std::chrono::steady_clock::now() >= lastEvent_ + quiet) {
        settled.assign(changed_.begin(), changed_.end());
        changed_.clear();
        open_.clear();
    }
    // Disarms the timer after a handover, else sets it for the end of the current quiet period.
    Arm();
    return settled;
}

}  // namespace tagloom::preview
