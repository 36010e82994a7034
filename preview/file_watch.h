#pragma once
// Tells when files have changed on disk and their writer is done. It watches the folders
// that hold them, not the files, so every way an editor saves is seen: writing a new file
// and renaming it over the old one, truncating and writing again, deleting and creating
// again. A change counts once no event has come for a short quiet period; while a writer
// still holds a file open (it was written to and not yet closed) the quiet period is
// longer. Nothing here waits: a message loop watches Descriptors() and calls Pump().

#include <chrono>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace tagloom::preview {

class FileWatch {
  public:
    // How long no event must have come before changes count.
    static constexpr std::chrono::milliseconds kQuiet{40};
    // The same while a file written to is still open: a writer may pause between writes.
    static constexpr std::chrono::milliseconds kQuietWhileOpen{1000};

    // Nothing, and why in `error`, when the system gives no watch.
    static std::unique_ptr<FileWatch> Open(std::string& error);
    ~FileWatch();
    FileWatch(const FileWatch&) = delete;
    FileWatch& operator=(const FileWatch&) = delete;

    // The files to follow (absolute paths), in place of the earlier ones. A file need not
    // exist; its folder must, else the file cannot be followed.
    void Follow(const std::set<std::string>& files);
    const std::set<std::string>& Followed() const { return files_; }

    // Readable when Pump has work: the watch's events and the end of a quiet period.
    std::vector<int> Descriptors() const { return {inotify_, timer_}; }
    // Reads the events that are there; gives the followed files whose changes have
    // settled now, in name order (each once, however many events it had).
    std::vector<std::string> Pump();

  private:
    FileWatch() = default;
    void Read();
    void Arm();

    int inotify_ = -1;
    int timer_ = -1;
    std::set<std::string> files_;
    std::map<int, std::string> folderOfWatch_;
    std::map<std::string, int> watchOfFolder_;
    std::set<std::string> changed_;
    std::set<std::string> open_;  // written to, not yet closed
    std::chrono::steady_clock::time_point lastEvent_{};
};

}  // namespace tagloom::preview
