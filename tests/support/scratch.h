#pragma once
// A scratch directory for a test, removed with everything in it when the test ends.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/types.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace tagloom::test {

class ScratchDir {
public:
    ScratchDir() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "tagloom-XXXXXX").string();
        if (::mkdtemp(tmpl.data()) == nullptr) {
            ADD_FAILURE() << "cannot make a scratch directory in " << tmpl;
        }
        dir_ = tmpl;
    }
    ~ScratchDir() {
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::filesystem::path& Dir() const { return dir_; }
    std::string PathOf(const std::string& name) const { return (dir_ / name).string(); }
    // Writes the bytes to a file of that name and returns its path.
    std::string Make(const std::string& name, const std::string& bytes) const {
        std::ofstream(PathOf(name), std::ios::binary) << bytes;
        return PathOf(name);
    }
    // The whole file, or "" when it cannot be read.
    static std::string Slurp(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

private:
    std::filesystem::path dir_;
};

// A test fixture with its own scratch directory.
class ScratchTest : public ::testing::Test {
protected:
    const std::filesystem::path& Dir() const { return scratch_.Dir(); }
    std::string PathOf(const std::string& name) const { return scratch_.PathOf(name); }
    std::string Make(const std::string& name, const std::string& bytes) const {
        return scratch_.Make(name, bytes);
    }
    static std::string Slurp(const std::string& path) { return ScratchDir::Slurp(path); }

private:
    ScratchDir scratch_;
};

// The first scratch file of a replace, ".NAME.tagloom-XXXXXX", left in dir or a folder
// below it; "" when none is.
inline std::string ScratchLeftIn(const std::filesystem::path& dir) {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
        if (entry.path().filename().string().find(".tagloom-") != std::string::npos) {
            return entry.path().string();
        }
    }
    return "";
}

// Whether the process pid holds a scratch file open in dir: one without a name yet, which
// /proc shows as "#INODE (deleted)" in its folder, or one named ".NAME.tagloom-XXXXXX".
inline bool WritesScratchIn(pid_t pid, const std::filesystem::path& dir) {
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path folder = fs::canonical(dir, error);
    fs::directory_iterator fds("/proc/" + std::to_string(pid) + "/fd", error);
    for (const fs::directory_entry& fd : error ? fs::directory_iterator() : fds) {
        const fs::path open = fs::read_symlink(fd.path(), error);
        const std::string name = open.filename().string();
        if (!error && open.parent_path() == folder &&
            ((name.front() == '#' && name.ends_with(" (deleted)")) ||
             name.find(".tagloom-") != std::string::npos)) {
            return true;
        }
    }
    return false;
}

// Whether files in dir can be made without a name, as scratch files are where they can.
inline bool UnnamedFilesIn(const std::filesystem::path& dir) {
    const int fd = ::open(dir.c_str(), O_TMPFILE | O_WRONLY, 0600);
    if (fd < 0) {
        return false;
    }
    ::close(fd);
    return true;
}

}  // namespace tagloom::test
