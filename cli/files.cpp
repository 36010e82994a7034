#include "cli/files.h"

#include "input/current_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <new>

namespace tagloom::cli {

namespace {

struct OpenFd {
    int fd = -1;
    bool owned = true;
    ~OpenFd() {
        if (fd >= 0 && owned) {
            ::close(fd);
        }
    }
};

// Writes all of `bytes`; the errno of the failure, or 0.
int WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return n < 0 ? errno : ENOSPC;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return 0;
}

}  // namespace

InputText ReadInput(const std::string& name, std::size_t limit) {
    InputText input;
    bool standard = name == kStandardStream;
    OpenFd file{standard ? STDIN_FILENO : ::open(name.c_str(), O_RDONLY | O_CLOEXEC), !standard};
    if (file.fd < 0) {
        input.Error = errno;
        return input;
    }
    struct stat st {};
    if (::fstat(file.fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        input.Error = EISDIR;
        return input;
    }
    if (::fstat(file.fd, &st) == 0 && S_ISREG(st.st_mode) &&
        static_cast<std::uintmax_t>(st.st_size) > limit) {
        input.Status = ReadStatus::TooLarge;
        return input;
    }
    try {
        char chunk[8192];
        for (;;) {
            ssize_t n = ::read(file.fd, chunk, sizeof chunk);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n < 0) {
                input.Status = ReadStatus::ReadFailed;
                input.Error = errno;
                input.Bytes.clear();
                return input;
            }
            if (n == 0) {
                break;
            }
            if (static_cast<std::size_t>(n) > limit - input.Bytes.size()) {
                input.Status = ReadStatus::TooLarge;
                input.Bytes.clear();
                return input;
            }
            input.Bytes.append(chunk, static_cast<std::size_t>(n));
        }
    } catch (const std::bad_alloc&) {
        input.Status = ReadStatus::NoMemory;
        input.Bytes = std::string();
        return input;
    }
    input.Status = ReadStatus::Read;
    return input;
}

std::optional<std::string> ReadInputTold(const std::string& name, Report& report, std::size_t limit,
                                         ReadCaptions captions) {
    InputText input = ReadInput(name, limit);
    switch (input.Status) {
        case ReadStatus::Read:
            return std::move(input.Bytes);
        case ReadStatus::TooLarge:
            report.Tell({kFileTooLargeCaption, name});
            break;
        case ReadStatus::NoMemory:
            report.Tell({kNoMemoryForFileCaption, name});
            break;
        case ReadStatus::CannotRead:
        case ReadStatus::ReadFailed: {
            std::string_view caption =
                input.Status == ReadStatus::CannotRead ? captions.CannotOpen : captions.ReadFailed;
            if (caption.empty()) {
                report.Error("cannot read " + name, input.Error);
            } else {
                report.Stop(caption, name, input.Error);
            }
            break;
        }
    }
    return std::nullopt;
}

std::string FileNameOf(const std::string& path) {
    CurrentFile file;
    file.SetFromPath(path);
    return file.Name + file.Ext;
}

Output::~Output() {
    DropTemporary();
}

bool Output::Fail(int error) {
    if (error_ == 0) {
        error_ = error != 0 ? error : EIO;
    }
    return false;
}

void Output::DropTemporary() {
    if (temporaryFd_ >= 0) {
        ::close(temporaryFd_);
        temporaryFd_ = -1;
    }
    if (!temporary_.empty()) {
        ::unlink(temporary_.c_str());
        temporary_.clear();
    }
}

bool Output::Open() {
    switch (kind_) {
        case Kind::Standard:
            return true;
        case Kind::File:
            file_ = std::make_unique<FileSink>(name_);
            return file_->Created() || Fail(file_->Error());
        case Kind::Replacing: {
            // Replace the file a link points to, not the link.
            char* real = ::realpath(name_.c_str(), nullptr);
            if (real == nullptr) {
                return Fail(errno);
            }
            target_ = real;
            std::free(real);
            struct stat st {};
            if (::stat(target_.c_str(), &st) != 0) {
                return Fail(errno);
            }
            mode_ = st.st_mode & 07777;
            owner_ = st.st_uid;
            group_ = st.st_gid;
            // Beside the target, so that the rename stays within one file system. The new
            // file is written through the descriptor mkstemp made, never opened by name.
            std::size_t slash = target_.rfind('/');
            std::string pattern =
                target_.substr(0, slash + 1) + "." + target_.substr(slash + 1) + ".tagloom-XXXXXX";
            temporaryFd_ = ::mkostemp(pattern.data(), O_CLOEXEC);
            if (temporaryFd_ < 0) {
                return Fail(errno);
            }
            temporary_ = pattern;
            return true;
        }
    }
    return false;
}

Sink& Output::Bytes() {
    if (file_) {
        return *file_;
    }
    return memory_;
}

int Output::Fd() const {
    if (file_) {
        return file_->Fd();
    }
    return temporaryFd_;
}

bool Output::Finish() {
    switch (kind_) {
        case Kind::Standard: {
            int error = WriteAll(STDOUT_FILENO, memory_.Bytes);
            return error == 0 || Fail(error);
        }
        case Kind::File:
            return file_->Close() || Fail(file_->Error());
        case Kind::Replacing: {
            int error = WriteAll(temporaryFd_, memory_.Bytes);
            if (error != 0) {
                Fail(error);
            }
            // The new file takes the old one's permissions; owner and group where allowed.
            if (error_ == 0 && ::fchmod(temporaryFd_, mode_) != 0) {
                Fail(errno);
            }
            if (error_ == 0 && ::fchown(temporaryFd_, owner_, group_) != 0) {
                // Only the super-user may give a file away: keep ours.
            }
            // On disk before it takes the old one's name.
            if (error_ == 0 && ::fsync(temporaryFd_) != 0) {
                Fail(errno);
            }
            if (::close(temporaryFd_) != 0) {
                Fail(errno);
            }
            temporaryFd_ = -1;
            if (error_ == 0 && ::rename(temporary_.c_str(), target_.c_str()) != 0) {
                Fail(errno);
            }
            if (error_ != 0) {
                DropTemporary();
                return false;
            }
            temporary_.clear();
            return true;
        }
    }
    return false;
}

}  // namespace tagloom::cli
