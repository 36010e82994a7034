#pragma once
// A scratch directory for a test, removed with everything in it when the test ends.

#include <gtest/gtest.h>
#include <stdlib.h>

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

}  // namespace tagloom::test
