#include "win/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace win {

bool ReadWholeFile(const std::string& path, std::string& bytes, std::size_t limit) {
    // Not blocked by a pipe that has no writer: it is refused as soon as it is seen.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
              static_cast<std::size_t>(st.st_size) <= limit;
    std::string text;
    char chunk[4096];
    while (ok) {
        ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        // A file that grows while it is read is held to the limit too.
        ok = static_cast<std::size_t>(n) <= limit - text.size();
        text.append(chunk, ok ? static_cast<std::size_t>(n) : 0);
    }
    ::close(fd);
    if (ok) {
        bytes = std::move(text);
    }
    return ok;
}

}  // namespace win
