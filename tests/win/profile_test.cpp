/*
 * Checks reading and writing of INI files by running the profile functions on real files in a
 * scratch directory and comparing the bytes left behind. The fixture points XDG_CONFIG_HOME into
 * that directory, so bare file names resolve there and not in the user's own settings, and
 * restores it afterwards. Tests that pass path_ bypass that lookup.
 */
#include "win/profile.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/support/scratch.h"

namespace win {
namespace {

namespace fs = std::filesystem;

class Profile : public ::testing::Test {
  protected:
    void SetUp() override {
        const char* old = getenv("XDG_CONFIG_HOME");
        // Remembered separately from the value, because a variable that was unset must be removed
        // again, not set to an empty string.
        hadXdg_ = old != nullptr;
        oldXdg_ = old != nullptr ? old : "";
        setenv("XDG_CONFIG_HOME", (dir_ + "/config").c_str(), 1);
        path_ = dir_ + "/T.INI";
    }
    void TearDown() override {
        if (hadXdg_) {
            setenv("XDG_CONFIG_HOME", oldXdg_.c_str(), 1);
        } else {
            unsetenv("XDG_CONFIG_HOME");
        }
    }
    // Binary mode here and in File keeps the line ends exact, since the tests compare CR LF byte
    // for byte.
    void Put(const std::string& text) { std::ofstream(path_, std::ios::binary) << text; }
    std::string File(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // The size counts the terminating null, as in the Windows call, so 81 leaves room for 80
    // characters.
    std::string Get(const char* section, const char* key, const char* def = "dflt", int size = 81) {
        return GetPrivateProfileString(section, key, def, size, path_);
    }
    tagloom::test::ScratchDir scratch_;
    std::string dir_ = scratch_.Dir().string();
    std::string path_, oldXdg_;
    bool hadXdg_ = false;
};

TEST_F(Profile, MissingFileSectionOrKeyGivesTheDefault) {
    EXPECT_EQ(Get("TAGLOOMW", "ViewerId_Dialog", "146"), "146");
    Put("[Other]\nViewerId_Dialog=1\n");
    EXPECT_EQ(Get("TAGLOOMW", "ViewerId_Dialog", "146"), "146");
    EXPECT_EQ(Get("Other", "Missing", "x  "), "x");  // trailing blanks of a default go
    EXPECT_FALSE(fs::exists(dir_ + "/config"));      // reading creates nothing
}

TEST_F(Profile, ReadsWithoutRegardToLetterCaseAndCutsToTheBuffer) {
    Put("; settings\r\n[tagloomw]\r\n  viewerid_dialog =  146  \r\nCaption=\"  Open  \"\r\n"
        "Timeout=100000\r\nviewerid_dialog=999\r\n[NEXT]\r\nTimeout=1\r\n");
    EXPECT_EQ(Get("TAGLOOMW", "ViewerId_Dialog"), "146");   // the first of two
    EXPECT_EQ(Get("TagloomW", "CAPTION"), "  Open  ");      // quotes keep inner blanks
    EXPECT_EQ(Get("TAGLOOMW", "Timeout", "", 6), "10000");  // a 6-byte buffer holds 5
    EXPECT_EQ(Get("NEXT", "Timeout"), "1");
    EXPECT_EQ(Get("TAGLOOMW", "; settings"), "dflt");
}

TEST_F(Profile, WritingKeepsEveryOtherLine) {
    Put("; keep me\r\n[TAGLOOMW]\r\nViewerId_Dialog=146\r\nodd line\r\n\r\n[Other]\r\nA=1\r\n");
    ASSERT_TRUE(WritePrivateProfileString("tagloomw", "VIEWERID_DIALOG", "147", path_));
    ASSERT_TRUE(WritePrivateProfileString("TAGLOOMW", "ViewerTimeout", "5000", path_));
    ASSERT_TRUE(WritePrivateProfileString("Other", "A", std::nullopt, path_));
    // The value is cut at its first line break, so only "K=v" is written and the rest cannot add
    // lines or a section to the file.
    ASSERT_TRUE(WritePrivateProfileString("New", "K", "v\r\n[Other]\r\nA=2", path_));
    // A changed key stays in its place but takes the new spelling. A new key goes after the
    // section's last line that is not blank, so ViewerTimeout lands before the empty line. Writing
    // nullopt removes the key's line, and a new section is added at the end after a blank line.
    EXPECT_EQ(File(path_),
              "; keep me\r\n[TAGLOOMW]\r\nVIEWERID_DIALOG=147\r\nodd line\r\n"
              "ViewerTimeout=5000\r\n\r\n[Other]\r\n\r\n[New]\r\nK=v\r\n");
    EXPECT_EQ(Get("TAGLOOMW", "viewertimeout"), "5000");
}

TEST_F(Profile, ABareNameLivesInTheWindowsDirectoryCreatedOnTheFirstWrite) {
    EXPECT_EQ(GetPrivateProfileString("TAGLOOMW", "K", "d", 80, "TAGLOOMW.INI"), "d");
    ASSERT_TRUE(WritePrivateProfileString("TAGLOOMW", "K", "v", "TAGLOOMW.INI"));
    EXPECT_EQ(File(dir_ + "/config/tagloomw/TAGLOOMW.INI"), "[TAGLOOMW]\r\nK=v\r\n");
    EXPECT_EQ(GetPrivateProfileString("TAGLOOMW", "K", "d", 80, "TAGLOOMW.INI"), "v");
}

TEST_F(Profile, AFailedWriteLeavesTheFileAsItWas) {
    Put("[S]\r\nK=1\r\n");
    ::chmod(dir_.c_str(), 0555);  // the replacement cannot be made beside it
    // The result is only stored here, so that the directory is writable again before a check can
    // end the test; the scratch directory could not be cleaned up otherwise.
    bool written = WritePrivateProfileString("S", "K", "2", path_);
    ::chmod(dir_.c_str(), 0755);
    if (::geteuid() != 0) {  // root writes anyway
        EXPECT_FALSE(written);
        EXPECT_EQ(File(path_), "[S]\r\nK=1\r\n");
    }
    // Directories cannot be created under /proc even by root, so this failure holds for every
    // user.
    EXPECT_FALSE(WritePrivateProfileString("S", "K", "2", "/proc/no/such/T.INI"));
}

TEST_F(Profile, ALinkedFileIsUpdatedThroughTheLink) {
    // As dotfile managers keep it: the settings in a folder of their own, linked.
    fs::create_directory(dir_ + "/dotfiles");
    std::ofstream(dir_ + "/dotfiles/T.INI", std::ios::binary) << "[S]\r\nK=1\r\n";
    // The target is relative, so it has to be resolved from the link's own directory and not from
    // the current one.
    fs::create_symlink("dotfiles/T.INI", path_);
    ASSERT_TRUE(WritePrivateProfileString("S", "K", "2", path_));
    // Replacing the link itself with a new file would also read back correctly but leave the real
    // settings file out of date.
    EXPECT_TRUE(fs::is_symlink(path_));
    EXPECT_EQ(File(dir_ + "/dotfiles/T.INI"), "[S]\r\nK=2\r\n");
    EXPECT_EQ(ProfileSnapshot(path_).GetString("S", "K", "", 81), "2");
}

TEST_F(Profile, OnlyARegularFileOfAtMost64KBIsRead) {
    ASSERT_EQ(::mkfifo((dir_ + "/fifo.ini").c_str(), 0600), 0);  // no writer: would hang
    // The key takes 10 bytes at the front and the filler 65536, which puts the file over the
    // limit. Getting the default shows that it is refused as a whole and not read up to the limit.
    std::ofstream(dir_ + "/big.ini", std::ios::binary)
        << "[S]\r\nK=1\r\n" << std::string(64 * 1024, ';') << "\r\n";
    for (std::string file : {dir_ + "/fifo.ini", std::string("/dev/zero"), dir_ + "/big.ini"}) {
        EXPECT_EQ(ProfileSnapshot(file).GetString("S", "K", "dflt", 81), "dflt") << file;
        EXPECT_FALSE(WritePrivateProfileString("S", "K", "2", file)) << "never replaced: " << file;
    }
    EXPECT_TRUE(fs::is_fifo(dir_ + "/fifo.ini"));
}

}  // namespace
}  // namespace win
