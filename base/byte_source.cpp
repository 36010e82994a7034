#include "base/byte_source.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace tagloom {

std::string_view ByteSource::ReadSome() {
    one_ = static_cast<char>(ReadByte());
    return std::string_view(&one_, 1);
}

FileSource::FileSource(const std::string& path) {
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ok_ = fd_ >= 0;
}

FileSource::FileSource(int fd) : fd_(fd), owned_(false) { ok_ = fd_ >= 0; }

FileSource::~FileSource() {
    if (fd_ >= 0 && owned_) {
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
            // One byte past the bound tells a file of exactly that size from a longer one.
            n = ::read(fd_, buffer_.data(), std::min(buffer_.size(), kMaxSourceBytes + 1 - taken_));
        } while (n < 0 && errno == EINTR);
        error_ = n < 0 ? errno : 0;
        taken_ += n > 0 ? static_cast<std::size_t>(n) : 0;
        tooLarge_ = taken_ > kMaxSourceBytes;
        if (n <= 0 || tooLarge_) {
            ok_ = false;  // the end, a read error or the bound: each ends the source
            return 0;
        }
        pos_ = 0;
        len_ = static_cast<std::size_t>(n);
    }
    return buffer_[pos_++];
}

std::string_view FileSource::ReadSome() {
    if (ok_ && pos_ < len_) {
        std::string_view rest(reinterpret_cast<const char*>(buffer_.data()) + pos_, len_ - pos_);
        pos_ = len_;
        return rest;
    }
    return ByteSource::ReadSome();  // refills, or gives the final 0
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

std::string_view MemorySource::ReadSome() {
    if (!ok_) {
        return ByteSource::ReadSome();
    }
    // The rest and the final 0, which every std::string keeps after its last byte.
    std::string_view rest(text_.data() + pos_, text_.size() - pos_ + 1);
    pos_ = text_.size();
    ok_ = false;
    return rest;
}

}  // namespace tagloom
