/*
 * Reads a whole regular file into memory with one allocation, sized by what fstat reports. The
 * caller's buffer is assigned only at the end, so it keeps its former contents on failure.
 */
#include "base/document_buffer.h"

#include <cerrno>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace tagloom {

namespace {

struct Fd {
    int fd;
    ~Fd() {
        if (fd >= 0) {
            ::close(fd);
        }
    }
};

}  // namespace

LoadResult ReadDocumentFile(const std::string& path, DocumentBuffer& out) {
    Fd file{::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
    struct stat st {};
    // For anything but a regular file, st_size does not tell how much there is to read.
    if (file.fd < 0 || ::fstat(file.fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        return LoadResult::CannotOpen;
    }
    if (st.st_size > static_cast<off_t>(kMaxDocumentSize)) {
        return LoadResult::TooLarge;
    }
    std::string bytes;
    try {
        bytes.resize(static_cast<std::size_t>(st.st_size));
    } catch (const std::bad_alloc&) {
        return LoadResult::NoMemory;
    }
    std::size_t done = 0;
    // One read may give less than asked. Bytes added to the file after fstat are left out.
    while (done < bytes.size()) {
        ssize_t n = ::read(file.fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return LoadResult::CannotOpen;
        }
        if (n == 0) {
            break;  // the file shrank while we read it: keep what is there
        }
        done += static_cast<std::size_t>(n);
    }
    // Drops the zeros that the first resize left past the last byte read.
    bytes.resize(done);
    out.Bytes = std::move(bytes);
    return LoadResult::Loaded;
}

}  // namespace tagloom
