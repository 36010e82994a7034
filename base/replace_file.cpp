#include "base/replace_file.h"

#include <fcntl.h>
#include <linux/io_uring.h>
#include <linux/magic.h>
#include <sys/random.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "base/sink.h"

namespace tagloom {

namespace {

// The scratch files not yet in place, for the signal handlers. A program writes a few files
// at a time; one beyond these is still removed on every path but a signal.
std::array<std::atomic<const char*>, 16> scratchFiles{};

int Register(const char* path) {
    for (std::size_t i = 0; i < scratchFiles.size(); ++i) {
        const char* none = nullptr;
        if (scratchFiles[i].compare_exchange_strong(none, path)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

void Unregister(int slot) {
    if (slot >= 0) {
        scratchFiles[static_cast<std::size_t>(slot)].store(nullptr);
    }
}

// The files that replacements put out of use, held in the file table of a kernel ring that is
// used for nothing else. When the process ends, the kernel takes the ring down after it, without
// the process waiting, and only then lets the files go.
class ReplacedFiles {
public:
    static constexpr unsigned kSlots = 64;

    ReplacedFiles() {
        io_uring_params params{};
        ring_ = static_cast<int>(::syscall(__NR_io_uring_setup, 1, &params));
        if (ring_ < 0) {
            return;  // no rings here: files are let go at once
        }
        std::array<int, kSlots> empty;
        empty.fill(-1);
        if (::syscall(__NR_io_uring_register, ring_, IORING_REGISTER_FILES, empty.data(),
                      kSlots) != 0) {
            ::close(ring_);
            ring_ = -1;
        }
    }

    // Whether the ring now holds the file open at fd, which may then be closed without letting
    // the file go.
    bool Hold(int fd) {
        if (ring_ < 0) {
            return false;
        }
        const unsigned slot = used_.fetch_add(1, std::memory_order_relaxed);
        if (slot >= kSlots) {
            return false;
        }
        io_uring_files_update update{};
        update.offset = slot;
        update.fds = reinterpret_cast<std::uintptr_t>(&fd);
        return ::syscall(__NR_io_uring_register, ring_, IORING_REGISTER_FILES_UPDATE, &update,
                         1) == 1;
    }

private:
    int ring_ = -1;
    std::atomic<unsigned> used_{0};
};

// Made on the first file to be held.
ReplacedFiles& TheReplacedFiles() {
    static ReplacedFiles files;
    return files;
}

std::atomic<bool> lettingGoAtExit{false};

// Whether an old file in the file system of the file open at fd is better held than let go at
// once. Not where a file that is open when it loses its last name is kept under another name
// until it is closed (network file systems, and those of FUSE): there, holding it would leave
// that name in the folder for a moment and cost requests to the server.
bool WorthHolding(int fd) {
    struct statfs where {};
    if (::fstatfs(fd, &where) != 0) {
        return false;
    }
    switch (static_cast<unsigned long>(where.f_type)) {
    case NFS_SUPER_MAGIC:
    case CIFS_SUPER_MAGIC:
    case SMB2_SUPER_MAGIC:
    case FUSE_SUPER_MAGIC:
        return false;
    default:
        return true;
    }
}

// Follows symbolic links to the path of the file they end at, which need not exist yet.
bool FollowLinks(std::string path, std::string& target, int& error) {
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            target = std::move(path);
            return true;
        }
        std::string link(PATH_MAX, '\0');
        ssize_t n = ::readlink(path.c_str(), link.data(), link.size());
        if (n < 0) {
            error = errno;
            return false;
        }
        link.resize(static_cast<std::size_t>(n));
        std::size_t slash = path.rfind('/');
        if (!link.empty() && link.front() != '/' && slash != std::string::npos) {
            link = path.substr(0, slash + 1) + link;
        }
        path = std::move(link);
    }
    error = ELOOP;
    return false;
}

// The entry of descriptor fd in /proc, through which a file without a name can be named.
std::array<char, 32> ProcEntry(int fd) {
    std::array<char, 32> entry{};
    std::snprintf(entry.data(), entry.size(), "/proc/self/fd/%d", fd);
    return entry;
}

// Six letters of the scratch name, different for every try.
std::string Suffix() {
    static std::atomic<unsigned> counter{0};
    unsigned char random[6] = {};
    if (::getrandom(random, sizeof random, GRND_NONBLOCK) != sizeof random) {
        unsigned mix = static_cast<unsigned>(::getpid()) * 2654435761u + counter.fetch_add(1);
        std::memcpy(random, &mix, sizeof mix);
    }
    constexpr std::string_view kLetters =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::string suffix;
    for (unsigned char r : random) {
        suffix.push_back(kLetters[r % kLetters.size()]);
    }
    return suffix;
}

}  // namespace

template <class Make>
int ReplacingFile::TryNames(Make make) {
    for (int tries = 0; tries < 100; ++tries) {
        ChooseName();
        if (make()) {
            return 0;
        }
        const int error = errno;
        ForgetName();
        if (error != EEXIST) {
            return error;
        }
    }
    return EEXIST;
}

ReplacingFile::ReplacingFile(const std::string& path, Scratch scratch) {
    if (path.empty()) {
        Fail(ENOENT);
        return;
    }
    if (!FollowLinks(path, target_, error_)) {
        return;
    }
    struct stat st {};
    existed_ = ::stat(target_.c_str(), &st) == 0;
    if (existed_ && S_ISDIR(st.st_mode)) {
        Fail(EISDIR);
        return;
    }
    if (existed_ && !S_ISREG(st.st_mode)) {
        // A device or a pipe takes the bytes as they come.
        fd_ = ::open(target_.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
        if (fd_ < 0) {
            Fail(errno);
        }
        return;
    }
    // A file we may not write stays as it is, though its folder would let us replace it.
    if (existed_ && ::faccessat(AT_FDCWD, target_.c_str(), W_OK, AT_EACCESS) != 0) {
        Fail(errno);
        return;
    }
    mode_ = st.st_mode & 07777;
    oldHasBlocks_ = existed_ && st.st_blocks > 0;
    owner_ = st.st_uid;
    group_ = st.st_gid;
    // Beside the target, so that the rename stays within one file system; named after it when
    // that fits the longest name a folder takes.
    std::size_t slash = target_.rfind('/');
    std::string folder = slash == std::string::npos ? "" : target_.substr(0, slash + 1);
    std::string name = target_.substr(folder.size());
    constexpr std::string_view kMark = ".tagloom-";
    std::string stem = name.size() + 1 + kMark.size() + 6 <= NAME_MAX ? "." + name : "";
    prefix_ = folder + stem + std::string(kMark);
    if (scratch != Scratch::Unnamed || (!OpenUnnamed(folder) && error_ == 0)) {
        const int error = TryNames([this] {
            // A new file gets the mode the umask gives; an old one's mode is set at Commit.
            fd_ = ::open(scratch_.get(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC,
                         existed_ ? 0600 : 0666);
            return fd_ >= 0;
        });
        if (error != 0) {
            Fail(error);
        }
    }
    // A new version of a file is often about as long as the old one. Told that size before
    // any byte comes, the file system can give the file its blocks in one piece, so that
    // putting it on disk and, at the next replace, freeing it take one request each instead
    // of one for each piece. Only a hint: the size is set again at Commit, and a file system
    // that refuses it writes the file as it comes. A size past the process's file size limit
    // is not asked for: that would raise the limit's signal for a content that may fit.
    rlimit limit{};
    if (fd_ >= 0 && existed_ && st.st_size > 0 && ::getrlimit(RLIMIT_FSIZE, &limit) == 0 &&
        (limit.rlim_cur == RLIM_INFINITY || static_cast<rlim_t>(st.st_size) <= limit.rlim_cur) &&
        ::ftruncate(fd_, st.st_size) == 0) {
        sized_ = st.st_size;
    }
}

bool ReplacingFile::OpenUnnamed(const std::string& folder) {
    // A new file gets the mode the umask gives; an old one's mode is set at Commit.
    fd_ = ::open(folder.empty() ? "." : folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC,
                 existed_ ? 0600 : 0666);
    if (fd_ < 0) {
        const int error = errno;
        // What a file system without unnamed files, or an older kernel, says.
        if (error != EOPNOTSUPP && error != EISDIR && error != EINVAL) {
            Fail(error);
        }
        return false;
    }
    // The file is named at the end through its descriptor's entry in /proc, which a chroot
    // may lack: then it is named from the start instead.
    if (::faccessat(AT_FDCWD, ProcEntry(fd_).data(), F_OK, AT_SYMLINK_NOFOLLOW) != 0) {
        ::close(fd_);
        fd_ = -1;
        return false;
    }
    unnamed_ = true;
    return true;
}

void ReplacingFile::ChooseName() {
    std::string scratch = prefix_ + Suffix();
    scratch_ = std::make_unique<char[]>(scratch.size() + 1);
    std::memcpy(scratch_.get(), scratch.c_str(), scratch.size() + 1);
    slot_ = Register(scratch_.get());
}

void ReplacingFile::ForgetName() {
    Unregister(slot_);
    slot_ = -1;
    scratch_.reset();
}

bool ReplacingFile::NameUnnamed() {
    // The descriptor itself names the file where the kernel lets its opener do so (Linux 6.10
    // on, and the super-user before); elsewhere its entry in /proc does, which takes a walk
    // through /proc.
    static std::atomic<bool> byDescriptor{true};
    const int error = TryNames([&] {
        if (byDescriptor.load(std::memory_order_relaxed)) {
            if (::linkat(fd_, "", AT_FDCWD, scratch_.get(), AT_EMPTY_PATH) == 0) {
                return true;
            }
            if (errno != ENOENT) {
                return false;
            }
            byDescriptor.store(false, std::memory_order_relaxed);
        }
        return ::linkat(AT_FDCWD, ProcEntry(fd_).data(), AT_FDCWD, scratch_.get(),
                        AT_SYMLINK_FOLLOW) == 0;
    });
    if (error != 0) {
        return Fail(error);
    }
    unnamed_ = false;
    return true;
}

ReplacingFile::~ReplacingFile() {
    Abandon();
}

bool ReplacingFile::Fail(int error) {
    if (error_ == 0) {
        error_ = error != 0 ? error : EIO;
    }
    return false;
}

void ReplacingFile::Abandon() {
    if (fd_ >= 0) {
        ::close(fd_);  // an unnamed scratch file goes with its descriptor
        fd_ = -1;
    }
    unnamed_ = false;
    if (scratch_) {
        ::unlink(scratch_.get());
        ForgetName();
    }
}

bool ReplacingFile::Commit() {
    if (fd_ < 0) {
        return Fail(EBADF);
    }
    if (!Replacing()) {
        int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0 || Fail(errno);
    }
    if (sized_ > 0) {
        // The scratch file took the old file's size; now it takes the size of what was written.
        const off_t end = ::lseek(fd_, 0, SEEK_CUR);
        if (end < 0 || (end < sized_ && ::ftruncate(fd_, end) != 0)) {
            Fail(errno);
        }
    }
    if (existed_) {
        // Only the super-user may give a file away; anyone else keeps it as theirs.
        (void)::fchown(fd_, owner_, group_);
        if (::fchmod(fd_, mode_) != 0) {
            Fail(errno);
        }
    }
    if (error_ == 0 && ::fsync(fd_) != 0) {
        Fail(errno);
    }
    if (error_ == 0 && unnamed_) {
        NameUnnamed();
    }
    // The old file, held open through the rename where it is to be let go of at exit, so that
    // the rename does not free it. It is a regular file, but may have been swapped since:
    // nothing waits to open it.
    int old = -1;
    if (error_ == 0 && oldHasBlocks_ && lettingGoAtExit.load(std::memory_order_relaxed) &&
        WorthHolding(fd_)) {
        old = ::open(target_.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    }
    int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) {
        Fail(errno);
    }
    if (error_ == 0 && ::rename(scratch_.get(), target_.c_str()) != 0) {
        Fail(errno);
    }
    if (old >= 0) {
        if (error_ == 0) {
            (void)TheReplacedFiles().Hold(old);
        }
        ::close(old);
    }
    if (error_ != 0) {
        Abandon();
        return false;
    }
    ForgetName();
    return true;
}

int ReplaceFile(const std::string& path, std::string_view bytes) {
    FileSink file(path);
    file.Write(bytes);
    return file.Close() ? 0 : file.Error();
}

void LetReplacedFilesGoAtExit() {
    lettingGoAtExit.store(true, std::memory_order_relaxed);
}

void RemoveScratchFiles() {
    for (std::atomic<const char*>& slot : scratchFiles) {
        if (const char* path = slot.load()) {
            ::unlink(path);
        }
    }
}

}  // namespace tagloom
