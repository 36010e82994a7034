#include "base/sink.h"

#include <cerrno>
#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace tagloom {

FdSink::FdSink(int fd, std::size_t bufferSize)
    : fd_(fd), size_(bufferSize), buffer_(std::make_unique<char[]>(bufferSize)) {}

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
        if (used_ == size_ && !Flush()) {
            return false;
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

FileSink::FileSink(const std::string& path)
    : FdSink(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666), 512) {
    created_ = fd_ >= 0;
    if (!created_) {
        Fail(errno != 0 ? errno : EIO);
    }
}

FileSink::~FileSink() { Close(); }

bool FileSink::Close() {
    if (fd_ >= 0) {
        Flush();
        if (::close(fd_) != 0) {
            Fail(errno);
        }
        fd_ = -1;
    }
    return !Failed();
}

}  // namespace tagloom
