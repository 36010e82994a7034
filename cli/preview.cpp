// tagloom preview: files in a browser that follow their changes on disk.
#include <signal.h>
#include <sys/signalfd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "cli/commands.h"
#include "preview/preview.h"

namespace tagloom::cli {

namespace {

// Ctrl+C, the end of the terminal and a plain kill end the preview as closing the
// browser does: the loop hears them as a descriptor and lets the browser go.
class EndSignals {
  public:
    EndSignals() {
        sigemptyset(&set_);
        for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
            sigaddset(&set_, signal);
        }
        ::sigprocmask(SIG_BLOCK, &set_, &before_);
        fd_ = ::signalfd(-1, &set_, SFD_NONBLOCK | SFD_CLOEXEC);
    }
    // The signals heard are taken, so none of them ends the program once they are let
    // through again.
    ~EndSignals() {
        if (fd_ >= 0) {
            signalfd_siginfo info;
            while (::read(fd_, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
            }
            ::close(fd_);
        }
        ::sigprocmask(SIG_SETMASK, &before_, nullptr);
    }
    EndSignals(const EndSignals&) = delete;
    EndSignals& operator=(const EndSignals&) = delete;
    int Descriptor() const { return fd_; }

  private:
    sigset_t set_;
    sigset_t before_;
    int fd_ = -1;
};

std::string Joined(const std::vector<std::string>& files) {
    std::string text;
    for (const std::string& file : files) {
        text += text.empty() ? file : ", " + file;
    }
    return text;
}

}  // namespace

int RunPreview(const Options& options, Report& report) {
    std::optional<std::string> browser =
        options.Browser ? preview::FindProgram(*options.Browser) : preview::FindDefaultBrowser();
    if (!browser) {
        if (options.Browser) {
            report.Error("browser not found: " + *options.Browser);
        } else {
            std::vector<std::string> names(std::begin(preview::kDefaultBrowsers),
                                           std::end(preview::kDefaultBrowsers));
            report.Error("no browser found on PATH (looked for " + Joined(names) +
                         "): name one with --browser");
        }
        return kExitFile;
    }
    std::vector<std::string> files;
    for (const std::string& input : options.Inputs) {
        struct stat st {};
        if (input == kStandardStream) {
            report.Error("a browser shows files, not standard input");
            return kExitUsage;
        }
        if (::stat(input.c_str(), &st) != 0) {
            report.Error("cannot open " + input, errno);
            return kExitFile;
        }
        if (!S_ISREG(st.st_mode)) {
            report.Error("not a file: " + input);
            return kExitFile;
        }
        files.push_back(std::filesystem::absolute(input).lexically_normal().string());
    }

    EndSignals signals;
    devtools::BrowserOptions start;
    start.Program = *browser;
    std::string error;
    std::unique_ptr<preview::Preview> shown = preview::Preview::Start(start, files, error);
    if (!shown) {
        report.Error("cannot start the browser: " + error);
        return kExitFile;
    }
    bool anyShown = false;
    shown->OnShown = [&](const std::string& file) {
        anyShown = true;
        report.Notice("showing", file);
    };
    shown->OnReloaded = [&](const std::string& file, const std::vector<std::string>& changed) {
        report.Notice("reloaded", file + " (changed: " + Joined(changed) + ")");
    };
    while (shown->Running()) {
        if (shown->PollOnce(-1, signals.Descriptor())) {
            report.Notice("stopped: the browser closes");
            return kExitOk;  // the browser and its profile go with `shown`
        }
    }
    if (!anyShown) {
        report.Error(*browser + " ended before it showed a page: is it a Chromium-family browser?");
        return kExitFile;
    }
    report.Notice("the browser was closed");
    return kExitOk;
}

}  // namespace tagloom::cli
