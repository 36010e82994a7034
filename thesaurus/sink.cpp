/*
 * Gathers bytes in a fixed buffer that goes to the descriptor whenever it fills; the caller
 * flushes the rest, and the first failed write sets error_, which stops all later output.
 */
#include "thesaurus/sink.h"

#include <cerrno>
#include <cstring>

#include <unistd.h>

namespace tagloom {

bool FdByteSink::WriteOut(const char* data, std::size_t size) {
    while (size > 0) {
        ssize_t done = write(fd_, data, size);
        if (done < 0) {
            if (errno == EINTR) {
                continue;
            }
            error_ = errno;
            return false;
        }
        // A write may take only part: of 65536 bytes with 4096 taken, 61440 remain for the next
        // pass.
        data += done;
        size -= static_cast<std::size_t>(done);
    }
    return true;
}

bool FdByteSink::Write(std::string_view bytes) {
    if (error_ != 0) {
        return false;
    }
    while (!bytes.empty()) {
        std::size_t room = kBufferSize - used_;
        std::size_t part = bytes.size() < room ? bytes.size() : room;
        std::memcpy(buffer_.get() + used_, bytes.data(), part);
        used_ += part;
        bytes.remove_prefix(part);
        // Flushing a full buffer at once leaves room above zero on the next pass, so the loop
        // advances.
        if (used_ == kBufferSize && !Flush()) {
            return false;
        }
    }
    return true;
}

bool FdByteSink::Flush() {
    if (error_ != 0) {
        return false;
    }
    std::size_t size = used_;
    used_ = 0;
    return WriteOut(buffer_.get(), size);
}

}  // namespace tagloom
