#pragma once
// A Chromium-family browser run as a child process that is driven over its DevTools pipe:
// descriptor 3 is what it reads, descriptor 4 what it writes. No debugging port is ever
// opened, so nothing else on the machine can drive it. It runs with a profile of its own in
// a fresh directory, which goes when the browser ends; its configuration and cache folders
// are inside it, so it leaves nothing in the person's.

#include <sys/types.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tagloom::devtools {

struct BrowserOptions {
    std::string Program;  // the browser's program file, or a name looked up on PATH
    bool Headless = false;
    bool ShowOutput = false;  // the browser's standard output and errors; else /dev/null
};

class BrowserProcess {
  public:
    // Starts the browser; on failure gives nothing and says why in `error`.
    static std::unique_ptr<BrowserProcess> Start(const BrowserOptions& options, std::string& error);
    // A browser still running is asked to end by closing its pipe, then made to.
    ~BrowserProcess();
    BrowserProcess(const BrowserProcess&) = delete;
    BrowserProcess& operator=(const BrowserProcess&) = delete;

    // Our ends of the pipe, non-blocking; -1 once closed.
    int ReadDescriptor() const { return fromBrowser_; }
    int WriteDescriptor() const { return toBrowser_; }
    // Becomes readable when the browser's process ends; -1 where the system has none.
    int ExitDescriptor() const { return exitWatch_; }
    pid_t Pid() const { return pid_; }
    const std::string& ProfileDirectory() const { return profile_; }
    // The command line it was started with, for messages and tests.
    const std::vector<std::string>& Arguments() const { return arguments_; }

    // Reads what is there without waiting. Returns the byte count, 0 when nothing is
    // there now, -1 at the end of the browser's output (it closed the pipe or ended).
    long Read(char* buffer, std::size_t size);
    // Writes what fits without waiting; returns the byte count, -1 when the browser no
    // longer reads.
    long Write(std::string_view bytes);

    // Looks, without waiting, whether the process has ended; once it has, reaps it, ends
    // any helper process it left and removes the profile. True when it has ended.
    bool CheckEnded();
    bool Ended() const { return ended_; }

  private:
    BrowserProcess() = default;
    void CloseDescriptors();
    void Finish();

    pid_t pid_ = -1;
    int toBrowser_ = -1;
    int fromBrowser_ = -1;
    int exitWatch_ = -1;
    bool ended_ = false;
    std::string profile_;
    std::vector<std::string> arguments_;
};

// Removes the browser profiles in `directory` (by default the temporary folder, where
// they are made) whose process has ended without removing its own (it was killed).
// Every browser's start does this first, and so does the start of tagloomw.
void RemoveStaleProfiles(const std::string& directory);
void RemoveStaleProfiles();

// The arguments the browser is started with, after the program: the pipe, the profile,
// what keeps it off the network, and --no-sandbox only when we run as root.
std::vector<std::string> BrowserArguments(const BrowserOptions& options,
                                          const std::string& profileDirectory, bool asRoot);

}  // namespace tagloom::devtools
