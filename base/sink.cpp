#include "base/sink.h"

#include <cerrno>
#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace tagloom {

SinkPieces& SinkPieces::AddAndHand(std::string_view part) {
    if (part.size() >= piece_) {
        Flush();
        out_.Write(part);
        return *this;
    }
    // Below a piece's size before, so a part shorter than a piece always fits.
    std::memcpy(bytes_.get() + used_, part.data(), part.size());
    used_ += part.size();
    Flush();
    return *this;
}

void SinkPieces::Flush() {
    if (used_ != 0) {
        out_.Write(std::string_view(bytes_.get(), used_));
        used_ = 0;
    }
}

FdSink::FdSink(int fd, std::size_t bufferSize)
    : fd_(fd), size_(bufferSize), buffer_(std::make_unique_for_overwrite<char[]>(bufferSize)) {}

void FdSink::Fail(int error) {
    if (error_ == 0) {
        error_ = error;
    }
}

bool FdSink::Write(std::string_view bytes) {
    if (fd_ < 0 || Failed()) {
        return false;
    }
    while (!bytes.empty()) {
        std::size_t part = std::min(bytes.size(), size_ - used_);
        std::memcpy(buffer_.get() + used_, bytes.data(), part);
        used_ += part;
        bytes.remove_prefix(part);
        if (used_ == size_) {
            if (!Flush()) {
                return false;
            }
            // A full buffer starts on its way to the disk; the last one, which Flush writes,
            // goes with the sync that follows it. Only a hint: what fails here fails again,
            // and is told, at the sync.
            if (writeBackEarly_) {
                (void)::sync_file_range(fd_, 0, 0, SYNC_FILE_RANGE_WRITE);
            }
        }
    }
    return true;
}

bool FdSink::Flush() {
    if (Failed()) {
        return false;
    }
    std::size_t done = 0;
    while (done < used_) {
        ssize_t n = ::write(fd_, buffer_.get() + done, used_ - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            Fail(n < 0 ? errno : ENOSPC);
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    used_ = 0;
    return !Failed();
}

FileSink::FileSink(const std::string& path) : FdSink(-1), file_(path) {
    fd_ = file_.Fd();
    created_ = file_.Opened();
    if (!created_) {
        Fail(file_.Error());
    } else if (file_.Replacing()) {
        WriteBackEarly();
    }
}

bool FileSink::Close() {
    if (fd_ >= 0) {
        if (!Flush()) {
            file_.Abandon();
        } else if (!file_.Commit()) {
            Fail(file_.Error());
        }
        fd_ = -1;
    }
    return !Failed();
}

}  // namespace tagloom
