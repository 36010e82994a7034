#include "base/byte_source.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace tagloom {

FileSource::FileSource(const std::string& path) {
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ok_ = fd_ >= 0;
}

FileSource::~FileSource() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

unsigned char FileSource::ReadByte() {
    if (!ok_) {
        return 0;
    }
    if (pos_ == len_) {
        ssize_t n;
        do {
            n = ::read(fd_, buffer_.data(), buffer_.size());
        } while (n < 0 && errno == EINTR);
        if (n <= 0) {
            ok_ = false;  // the end, or a read error: both end the source
            return 0;
        }
        pos_ = 0;
        len_ = static_cast<std::size_t>(n);
    }
    return buffer_[pos_++];
}

MemorySource::MemorySource(std::string text) : text_(std::move(text)) { ok_ = !text_.empty(); }

unsigned char MemorySource::ReadByte() {
    if (!ok_) {
        return 0;
    }
    if (pos_ == text_.size()) {
        ok_ = false;
        return 0;
    }
    return static_cast<unsigned char>(text_[pos_++]);
}

}  // namespace tagloom
