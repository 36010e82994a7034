/*
 * Turns a command word into a path by testing candidates with stat and access, left to right
 * through PATH, or through three standard folders when PATH is unset.
 */
#include "base/program_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string_view>

namespace tagloom {

namespace {

bool IsExecutableFile(const std::string& path) {
    struct stat st {};
    // A folder one may enter passes X_OK too, so the regular file test must rule it out.
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
           ::access(path.c_str(), X_OK) == 0;
}

}  // namespace

std::string FindProgramFile(const std::string& word) {
    if (word.empty()) {
        return {};
    }
    if (word.find('/') != std::string::npos) {
        return IsExecutableFile(word) ? word : std::string();
    }
    const char* path = std::getenv("PATH");
    std::string_view dirs = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
    while (true) {
        std::size_t colon = dirs.find(':');
        std::string dir(dirs.substr(0, colon));
        // An empty entry means the current folder: "/bin::/usr/bin" tries "/bin", "." and
        // "/usr/bin".
        std::string candidate = (dir.empty() ? "." : dir) + "/" + word;
        if (IsExecutableFile(candidate)) {
            return candidate;
        }
        if (colon == std::string_view::npos) {
            return {};
        }
        dirs.remove_prefix(colon + 1);
    }
}

}  // namespace tagloom
