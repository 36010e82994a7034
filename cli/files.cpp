/*
 * Brings a named input into memory or says why it could not, and carries results out to standard
 * output or a file. ReadInput opens through InputFile and turns each outcome into a ReadStatus,
 * with an errno where one applies; TellRead turns that status into a message, and ReadInputTold
 * joins the two. StreamSource derives its status from the opened file and the byte source behind
 * it. An Output goes through Open, then Bytes, then Finish: the sinks exist only after Open, and
 * only Finish tells whether everything was written.
 */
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

InputFile::InputFile(const std::string& name) {
    bool standard = name == kStandardStream;
    fd_ = standard ? STDIN_FILENO : ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    owned_ = !standard && fd_ >= 0;
    struct stat st {};
    if (fd_ < 0) {
        error_ = errno;
    } else if (::fstat(fd_, &st) == 0 && S_ISDIR(st.st_mode)) {
        // open() with O_RDONLY succeeds on a directory and only read() would fail, so it is turned
        // away here, with fd_ back at -1 to make Opened() false. Clearing owned_ keeps the
        // destructor from closing the descriptor a second time.
        error_ = EISDIR;
        if (owned_) {
            ::close(fd_);
        }
        fd_ = -1;
        owned_ = false;
    }
}

InputFile::~InputFile() {
    if (owned_) {
        ::close(fd_);
    }
}

InputText ReadInput(const std::string& name, std::size_t limit) {
    InputText input;
    InputFile file(name);
    if (!file.Opened()) {
        // Status keeps its initial CannotRead.
        input.Error = file.Error();
        return input;
    }
    struct stat st {};
    // A regular file over the limit is refused before a byte is read. A pipe has no size to check
    // and a file may grow meanwhile, so the loop below counts again.
    if (::fstat(file.Fd(), &st) == 0 && S_ISREG(st.st_mode) &&
        static_cast<std::uintmax_t>(st.st_size) > limit) {
        input.Status = ReadStatus::TooLarge;
        return input;
    }
    try {
        // A file's size is known: its bytes come in without the string growing on the way.
        if (S_ISREG(st.st_mode) && st.st_size > 0) {
            input.Bytes.reserve(static_cast<std::size_t>(st.st_size));
        }
        char chunk[65536];
        for (;;) {
            ssize_t n = ::read(file.Fd(), chunk, sizeof chunk);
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
            // The subtraction cannot wrap, because Bytes never holds more than limit here. With a
            // limit of 100000 and 65536 bytes held, 34464 more are accepted and 34465 give
            // TooLarge.
            if (static_cast<std::size_t>(n) > limit - input.Bytes.size()) {
                input.Status = ReadStatus::TooLarge;
                input.Bytes.clear();
                return input;
            }
            input.Bytes.append(chunk, static_cast<std::size_t>(n));
        }
    } catch (const std::bad_alloc&) {
        input.Status = ReadStatus::NoMemory;
        // clear() would keep the reserved capacity; a fresh string gives the memory back.
        input.Bytes = std::string();
        return input;
    }
    input.Status = ReadStatus::Read;
    return input;
}

ReadStatus StreamSource::Status() const {
    if (!file_.Opened()) {
        return ReadStatus::CannotRead;
    }
    if (bytes_.TooLarge()) {
        return ReadStatus::TooLarge;
    }
    return bytes_.Error() != 0 ? ReadStatus::ReadFailed : ReadStatus::Read;
}

bool TellRead(ReadStatus status, int error, const std::string& name, Report& report,
              ReadCaptions captions) {
    switch (status) {
        case ReadStatus::Read:
            return true;
        case ReadStatus::TooLarge:
            report.Tell({kFileTooLargeCaption, name});
            break;
        case ReadStatus::NoMemory:
            report.Tell({kNoMemoryForFileCaption, name});
            break;
        case ReadStatus::CannotRead:
        case ReadStatus::ReadFailed: {
            std::string_view caption =
                status == ReadStatus::CannotRead ? captions.CannotOpen : captions.ReadFailed;
            if (caption.empty()) {
                report.Error("cannot read " + name, error);
            } else {
                report.Stop(caption, name, error);
            }
            break;
        }
    }
    return false;
}

std::optional<std::string> ReadInputTold(const std::string& name, Report& report, std::size_t limit,
                                         ReadCaptions captions) {
    InputText input = ReadInput(name, limit);
    if (!TellRead(input.Status, input.Error, name, report, captions)) {
        return std::nullopt;
    }
    return std::move(input.Bytes);
}

std::string FileNameOf(const std::string& path) {
    CurrentFile file;
    file.SetFromPath(path);
    return file.Name + file.Ext;
}

bool Output::Open() {
    if (!IsFile()) {
        standard_.emplace(STDOUT_FILENO);
        return true;
    }
    file_.emplace(name_);
    if (!file_->Created()) {
        error_ = file_->Error();
        return false;
    }
    return true;
}

FdSink& Output::Bytes() {
    if (file_) {
        return *file_;
    }
    return *standard_;
}

int Output::Fd() const {
    return file_ ? file_->Fd() : -1;
}

bool Output::Finish() {
    bool ok = file_ ? file_->Close() : standard_->Flush();
    if (!ok) {
        error_ = file_ ? file_->Error() : standard_->Error();
    }
    return ok;
}

}  // namespace tagloom::cli
