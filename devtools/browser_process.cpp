#include "devtools/browser_process.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

extern char** environ;

namespace tagloom::devtools {

namespace {

constexpr int kBrowserReads = 3;
constexpr int kBrowserWrites = 4;
// How long a browser whose pipe we closed gets to end on its own before it is made to.
constexpr int kGraceMilliseconds = 3000;

std::string SystemError(int error) {
    return std::strerror(error);
}

// A descriptor above the pipe's fixed numbers, so moving it there in the child never
// lands on itself.
int MoveAbovePipeNumbers(int fd) {
    int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, kBrowserWrites + 1);
    ::close(fd);
    return moved;
}

void SetNonBlocking(int fd) {
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
}

int OpenExitWatch(pid_t pid) {
#ifdef SYS_pidfd_open
    long fd = ::syscall(SYS_pidfd_open, pid, 0);
    if (fd >= 0) {
        ::fcntl(static_cast<int>(fd), F_SETFD, FD_CLOEXEC);
        return static_cast<int>(fd);
    }
#endif
    return -1;
}

std::string TemporaryDirectory() {
    const char* tmp = std::getenv("TMPDIR");
    return tmp != nullptr && tmp[0] == '/' ? tmp : "/tmp";
}

// A profile's name carries the id of the process that made it, so one left behind by a
// process that was killed can be told from one still in use.
constexpr std::string_view kProfilePrefix = "tagloom-browser-";

// The owner's process id of a profile directory's name; 0 when the name is not one of ours.
pid_t ProfileOwner(std::string_view name) {
    if (name.substr(0, kProfilePrefix.size()) != kProfilePrefix) {
        return 0;
    }
    name.remove_prefix(kProfilePrefix.size());
    pid_t pid = 0;
    std::size_t digits = 0;
    while (digits < name.size() && name[digits] >= '0' && name[digits] <= '9' && digits < 9) {
        pid = pid * 10 + (name[digits] - '0');
        ++digits;
    }
    return digits > 0 && digits < name.size() && name[digits] == '-' ? pid : 0;
}

bool ProcessIsGone(pid_t pid) {
    return ::kill(pid, 0) != 0 && errno == ESRCH;
}

// The browser's environment: ours, except that what it would keep in the person's
// configuration and cache folders, and its temporary files, go into its private profile,
// and go with it.
std::vector<std::string> BrowserEnvironment(const std::string& profile) {
    constexpr std::string_view kOwnFolders[] = {"XDG_CONFIG_HOME=", "XDG_CACHE_HOME=", "TMPDIR="};
    std::vector<std::string> env;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        std::string_view text(*entry);
        if (std::none_of(std::begin(kOwnFolders), std::end(kOwnFolders),
                         [&](std::string_view name) { return text.rfind(name, 0) == 0; })) {
            env.emplace_back(text);
        }
    }
    env.push_back("XDG_CONFIG_HOME=" + profile + "/config");
    env.push_back("XDG_CACHE_HOME=" + profile + "/cache");
    // Its temporary files must have a folder that is there.
    std::string tmp = profile + "/tmp";
    ::mkdir(tmp.c_str(), 0700);
    env.push_back("TMPDIR=" + tmp);
    return env;
}

std::vector<char*> Pointers(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (std::string& text : texts) {
        pointers.push_back(text.data());
    }
    pointers.push_back(nullptr);
    return pointers;
}

struct SpawnSetup {
    posix_spawn_file_actions_t Actions;
    posix_spawnattr_t Attributes;
    SpawnSetup() {
        posix_spawn_file_actions_init(&Actions);
        posix_spawnattr_init(&Attributes);
    }
    ~SpawnSetup() {
        posix_spawn_file_actions_destroy(&Actions);
        posix_spawnattr_destroy(&Attributes);
    }
};

}  // namespace

void RemoveStaleProfiles(const std::string& directory) {
    DIR* dir = ::opendir(directory.c_str());
    if (dir == nullptr) {
        return;
    }
    std::vector<std::string> stale;
    while (dirent* entry = ::readdir(dir)) {
        pid_t owner = ProfileOwner(entry->d_name);
        if (owner <= 0 || !ProcessIsGone(owner)) {
            continue;
        }
        std::string path = directory + "/" + entry->d_name;
        struct stat st {};
        // Only a real directory of our own, never what a link points to.
        if (::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid()) {
            stale.push_back(std::move(path));
        }
    }
    ::closedir(dir);
    for (const std::string& path : stale) {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
}

void RemoveStaleProfiles() {
    RemoveStaleProfiles(TemporaryDirectory());
}

std::vector<std::string> BrowserArguments(const BrowserOptions& options,
                                          const std::string& profileDirectory, bool asRoot) {
    std::vector<std::string> args = {
        "--remote-debugging-pipe",
        "--user-data-dir=" + profileDirectory,
        // Nothing it has no business with: no first-run pages, no calls home, no
        // updates, sync, extensions or reports.
        "--no-first-run",
        "--no-default-browser-check",
        "--disable-background-networking",
        "--disable-component-update",
        "--disable-sync",
        "--disable-default-apps",
        "--disable-extensions",
        "--disable-client-side-phishing-detection",
        "--disable-domain-reliability",
        "--disable-breakpad",
        "--no-pings",
        "--metrics-recording-only",
        "--safebrowsing-disable-auto-update",
        "--disable-features=Translate,OptimizationHints,MediaRouter,"
        "AutofillServerCommunication,CertificateTransparencyComponentUpdater",
        "--no-service-autorun",
        // The private profile must not ask for the desktop's keyring.
        "--password-store=basic",
    };
    if (options.Headless) {
        args.push_back("--headless");
    }
    // The browser refuses to run as root with its sandbox on; only then is it turned off.
    if (asRoot) {
        args.push_back("--no-sandbox");
    }
    args.push_back("about:blank");
    return args;
}

std::unique_ptr<BrowserProcess> BrowserProcess::Start(const BrowserOptions& options,
                                                      std::string& error) {
    error.clear();
    if (options.Program.empty()) {
        error = "No browser program was given.";
        return nullptr;
    }
    std::unique_ptr<BrowserProcess> process(new BrowserProcess());
    RemoveStaleProfiles(TemporaryDirectory());
    std::string pattern = TemporaryDirectory() + "/" + std::string(kProfilePrefix) +
                          std::to_string(::getpid()) + "-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) {
        error = "Could not make a profile directory for the browser in " + TemporaryDirectory() +
                ": " + SystemError(errno);
        process->ended_ = true;
        return nullptr;
    }
    process->profile_ = pattern;

    int toBrowser[2];
    int fromBrowser[2];
    if (::pipe2(toBrowser, O_CLOEXEC) != 0) {
        error = "Could not make a pipe for the browser: " + SystemError(errno);
        process->Finish();
        return nullptr;
    }
    if (::pipe2(fromBrowser, O_CLOEXEC) != 0) {
        error = "Could not make a pipe for the browser: " + SystemError(errno);
        ::close(toBrowser[0]);
        ::close(toBrowser[1]);
        process->Finish();
        return nullptr;
    }
    int childReads = MoveAbovePipeNumbers(toBrowser[0]);
    int childWrites = MoveAbovePipeNumbers(fromBrowser[1]);
    process->toBrowser_ = toBrowser[1];
    process->fromBrowser_ = fromBrowser[0];

    SpawnSetup setup;
    posix_spawn_file_actions_adddup2(&setup.Actions, childReads, kBrowserReads);
    posix_spawn_file_actions_adddup2(&setup.Actions, childWrites, kBrowserWrites);
    posix_spawn_file_actions_addopen(&setup.Actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (!options.ShowOutput) {
        posix_spawn_file_actions_addopen(&setup.Actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_adddup2(&setup.Actions, STDOUT_FILENO, STDERR_FILENO);
    }
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
    // Nothing else of ours leaks into the browser.
    posix_spawn_file_actions_addclosefrom_np(&setup.Actions, kBrowserWrites + 1);
#endif
    // Its own session and process group: our terminal's signals are not meant for it,
    // and the helpers it starts can be ended with it.
    sigset_t none;
    sigemptyset(&none);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigmask(&setup.Attributes, &none);
    posix_spawnattr_setsigdefault(&setup.Attributes, &defaults);
    posix_spawnattr_setflags(&setup.Attributes,
                             POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    process->arguments_ = BrowserArguments(options, process->profile_, ::geteuid() == 0);
    std::vector<std::string> argv = {options.Program};
    argv.insert(argv.end(), process->arguments_.begin(), process->arguments_.end());
    std::vector<char*> argp = Pointers(argv);
    std::vector<std::string> env = BrowserEnvironment(process->profile_);
    std::vector<char*> envp = Pointers(env);
    pid_t pid = -1;
    int spawnError = ::posix_spawnp(&pid, options.Program.c_str(), &setup.Actions,
                                    &setup.Attributes, argp.data(), envp.data());
    ::close(childReads);
    ::close(childWrites);
    if (spawnError != 0) {
        error = "Could not start " + options.Program + ": " + SystemError(spawnError);
        process->Finish();
        return nullptr;
    }
    process->pid_ = pid;
    process->exitWatch_ = OpenExitWatch(pid);
    SetNonBlocking(process->toBrowser_);
    SetNonBlocking(process->fromBrowser_);
    return process;
}

BrowserProcess::~BrowserProcess() {
    if (ended_) {
        return;
    }
    if (pid_ <= 0) {
        Finish();
        return;
    }
    // A browser driven over a pipe ends when the pipe closes.
    CloseDescriptors();
    for (int waited = 0; waited < kGraceMilliseconds && !CheckEnded(); waited += 20) {
        ::poll(nullptr, 0, 20);
    }
    if (!ended_) {
        ::kill(-pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        Finish();
    }
}

long BrowserProcess::Read(char* buffer, std::size_t size) {
    if (fromBrowser_ < 0) {
        return -1;
    }
    while (true) {
        ssize_t n = ::read(fromBrowser_, buffer, size);
        if (n > 0) {
            return static_cast<long>(n);
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            return 0;
        }
        ::close(fromBrowser_);
        fromBrowser_ = -1;
        return -1;
    }
}

long BrowserProcess::Write(std::string_view bytes) {
    if (toBrowser_ < 0) {
        return -1;
    }
    // A browser that has gone would raise SIGPIPE, which ends the whole program: it is
    // held back for this thread and taken away if it came.
    sigset_t pipeSignal;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    sigset_t before;
    pthread_sigmask(SIG_BLOCK, &pipeSignal, &before);
    ssize_t n;
    do {
        n = ::write(toBrowser_, bytes.data(), bytes.size());
    } while (n < 0 && errno == EINTR);
    int writeError = errno;
    if (n < 0 && writeError == EPIPE && !sigismember(&before, SIGPIPE)) {
        timespec now{};
        ::sigtimedwait(&pipeSignal, nullptr, &now);
    }
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    if (n >= 0) {
        return static_cast<long>(n);
    }
    if (writeError == EAGAIN || writeError == EWOULDBLOCK) {
        return 0;
    }
    ::close(toBrowser_);
    toBrowser_ = -1;
    return -1;
}

bool BrowserProcess::CheckEnded() {
    if (ended_) {
        return true;
    }
    siginfo_t info{};
    int waited = ::waitid(P_PID, pid_, &info, WEXITED | WNOHANG | WNOWAIT);
    if (waited == 0 && info.si_pid == 0) {
        return false;
    }
    if (waited == 0) {
        // Until it is reaped its id cannot be taken by another process, so its group
        // still means its own helpers.
        ::kill(-pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    Finish();
    return true;
}

void BrowserProcess::CloseDescriptors() {
    for (int* fd : {&toBrowser_, &fromBrowser_, &exitWatch_}) {
        if (*fd >= 0) {
            ::close(*fd);
            *fd = -1;
        }
    }
}

void BrowserProcess::Finish() {
    ended_ = true;
    CloseDescriptors();
    if (!profile_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(profile_, ignored);
    }
}

}  // namespace tagloom::devtools
