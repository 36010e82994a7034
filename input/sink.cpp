/*
 * Buffers bytes for a file and remembers the first error, after which writes do nothing. Close
 * flushes the rest and gives the final verdict; the destructor also closes but drops that result,
 * so callers who need it must call Close.
 */
#include "input/sink.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace tagloom {

FileSink::FileSink(const std::string& path) {
    fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    created_ = fd_ >= 0;
    if (!created_) {
        Fail(errno != 0 ? errno : EIO);
    }
}

FileSink::~FileSink() { Close(); }

void FileSink::Fail(int error) {
    if (error_ == 0) {
        error_ = error;
    }
}

void FileSink::Write(std::string_view bytes) {
    if (fd_ < 0 || Failed()) {
        return;
    }
    while (!bytes.empty()) {
        // A buffer filled exactly stays unwritten until more bytes arrive or Close runs.
        if (len_ == buffer_.size()) {
            Flush();
            if (Failed()) {
                return;
            }
        }
        std::size_t n = std::min(bytes.size(), buffer_.size() - len_);
        bytes.copy(buffer_.data() + len_, n);
        len_ += n;
        bytes.remove_prefix(n);
    }
}

void FileSink::Flush() {
    std::size_t done = 0;
    while (done < len_) {
        ssize_t n = ::write(fd_, buffer_.data() + done, len_ - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // A write of zero bytes sets no errno and would repeat forever, so it counts as a full
        // disk.
        if (n <= 0) {
            Fail(n < 0 ? errno : ENOSPC);
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    len_ = 0;
}

bool FileSink::Close() {
    if (fd_ >= 0) {
        if (!Failed()) {
            Flush();
        }
        if (::close(fd_) != 0) {
            Fail(errno);
        }
        // Makes a second Close, such as the destructor's, skip the descriptor.
        fd_ = -1;
    }
    return !Failed();
}

}  // namespace tagloom
