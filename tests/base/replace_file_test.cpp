// Files replaced whole: what is there survives every failure, links stay links, modes stay.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/io_uring.h>
#include <linux/seccomp.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <filesystem>
#include <iterator>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "base/process.h"
#include "base/replace_file.h"
#include "base/sink.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/scratch.h"

namespace tagloom {
namespace {

namespace fs = std::filesystem;

class ReplaceFileTest : public test::ScratchTest {
protected:
    // Every name in the scratch folder, so that a scratch file left behind shows.
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const fs::directory_entry& entry : fs::directory_iterator(Dir())) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }
    static mode_t ModeOf(const std::string& path) {
        struct stat st {};
        ::stat(path.c_str(), &st);
        return st.st_mode & 07777;
    }
};

using test::FileSizeLimit;
using Scratch = ReplacingFile::Scratch;

// ReplaceFile with the scratch file asked for.
int Replace(const std::string& path, std::string_view bytes, Scratch scratch) {
    ReplacingFile file(path, scratch);
    if (!file.Opened()) {
        return file.Error();
    }
    if (::write(file.Fd(), bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
        return errno;
    }
    return file.Commit() ? 0 : file.Error();
}

TEST_F(ReplaceFileTest, ReplacesWholeKeepingModeAndLinks) {
    std::string plain = Make("plain.txt", "old");
    ::chmod(plain.c_str(), 0640);
    std::string target = Make("target.txt", "old");
    fs::create_symlink("target.txt", PathOf("link.txt"));
    fs::create_symlink("link.txt", PathOf("link-to-link.txt"));
    fs::create_symlink("made-by-link.txt", PathOf("dangling.txt"));
    // The longest name a folder takes: no room is left for a scratch name made from it.
    std::string longest = PathOf(std::string(255, 'n'));

    struct Case {
        std::string written;  // the name written to
        std::string holder;   // where the bytes land
    };
    const std::vector<Case> cases = {
        {plain, plain},
        {PathOf("new.txt"), PathOf("new.txt")},
        {PathOf("link.txt"), target},
        {PathOf("link-to-link.txt"), target},
        {PathOf("dangling.txt"), PathOf("made-by-link.txt")},
        {longest, longest},
        {longest, longest},  // ... again, now that it exists
    };
    for (Scratch scratch : {Scratch::Unnamed, Scratch::Named}) {
        for (const Case& c : cases) {
            const std::string bytes = "new bytes " + std::to_string(static_cast<int>(scratch));
            EXPECT_EQ(Replace(c.written, bytes, scratch), 0) << c.written;
            EXPECT_EQ(Slurp(c.holder), bytes) << c.written;
        }
    }
    EXPECT_EQ(ModeOf(plain), 0640u);
    if (::geteuid() == 0) {  // only the super-user may give a file away
        ASSERT_EQ(::chown(plain.c_str(), 1234, 1234), 0);
        ASSERT_EQ(ReplaceFile(plain, "owned"), 0);
        struct stat st {};
        ::stat(plain.c_str(), &st);
        EXPECT_EQ(st.st_uid, 1234u);
        EXPECT_EQ(st.st_gid, 1234u);
        EXPECT_EQ(ModeOf(plain), 0640u);
    }
    mode_t mask = ::umask(0);
    ::umask(mask);
    EXPECT_EQ(ModeOf(PathOf("new.txt")), 0666u & ~mask);
    for (const char* link : {"link.txt", "link-to-link.txt", "dangling.txt"}) {
        EXPECT_TRUE(fs::is_symlink(PathOf(link))) << link;
    }
    EXPECT_EQ(Names().size(), 8u);  // nothing beside the files themselves
}

TEST_F(ReplaceFileTest, TheNewFileHasTheSizeOfWhatWasWritten) {
    // The scratch file starts at the old file's size: what is written may be shorter, longer
    // or as long, in one write or in several buffers written back early, and a size limit may
    // refuse the old size while the new content fits.
    struct Case {
        std::size_t before;
        std::size_t after;
        rlim_t limit;  // 0 for none
    };
    const std::vector<Case> cases = {
        {300000, 5, 0},      {300000, 0, 0},      {5, 300000, 0},
        {300000, 300000, 0}, {300000, 299999, 0}, {300000, 10, 4096},
    };
    for (Scratch scratch : {Scratch::Unnamed, Scratch::Named}) {
        for (bool buffered : {false, true}) {
            for (const Case& c : cases) {
                const std::string path = Make("sized.txt", std::string(c.before, 'o'));
                std::string bytes(c.after, 'n');
                for (std::size_t i = 0; i < bytes.size(); i += 997) {
                    bytes[i] = static_cast<char>('a' + i % 26);
                }
                std::optional<FileSizeLimit> limit;
                if (c.limit != 0) {
                    limit.emplace(c.limit);
                }
                if (buffered) {
                    FileSink sink(path);
                    for (std::size_t i = 0; i < bytes.size(); i += 70000) {
                        sink.Write(std::string_view(bytes).substr(i, 70000));
                    }
                    EXPECT_TRUE(sink.Close()) << c.before << " " << c.after;
                } else {
                    EXPECT_EQ(Replace(path, bytes, scratch), 0) << c.before << " " << c.after;
                }
                limit.reset();
                EXPECT_EQ(Slurp(path), bytes) << c.before << " " << c.after;
                EXPECT_EQ(Names(), std::vector<std::string>{"sized.txt"});
            }
        }
    }
}

TEST_F(ReplaceFileTest, EveryFailureLeavesTheOldFileAndNoScratch) {
    std::string path = Make("page.htm", "the good page");
    fs::create_directory(PathOf("folder"));
    EXPECT_EQ(ReplaceFile(PathOf("folder"), "x"), EISDIR);
    EXPECT_EQ(ReplaceFile(PathOf("no/such/page.htm"), "x"), ENOENT);
    {
        FileSizeLimit limit(4096);  // a disk that fills up half-way
        EXPECT_EQ(ReplaceFile(path, std::string(10000, 'x')), EFBIG);
    }
    {
        FileSink dropped(path);  // never closed: a failure on the way drops it
        dropped.Write("half of it");
    }
    {
        ReplacingFile failed(path);
        ASSERT_TRUE(failed.Opened());
        ::close(failed.Fd());  // the final steps fail now
        EXPECT_FALSE(failed.Commit());
    }
    EXPECT_EQ(Slurp(path), "the good page");
    EXPECT_EQ(Names(), (std::vector<std::string>{"folder", "page.htm"}));
}

TEST_F(ReplaceFileTest, DevicesAreWrittenAsTheyAre) {
    EXPECT_EQ(ReplaceFile("/dev/null", "bytes"), 0);
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
    EXPECT_EQ(ReplaceFile("/dev/full", "bytes"), ENOSPC);
}

TEST_F(ReplaceFileTest, PendingScratchFilesCanBeRemovedAtAnyTime) {
    std::string path = Make("list.anc", "kept");
    ReplacingFile named(path, Scratch::Named);
    ASSERT_TRUE(named.Opened());
    EXPECT_EQ(Names().size(), 2u);
    RemoveScratchFiles();  // what a signal handler does
    EXPECT_EQ(Names(), std::vector<std::string>{"list.anc"});
    EXPECT_EQ(Slurp(path), "kept");
    if (test::UnnamedFilesIn(Dir())) {
        // Nothing shows until the file is on disk, so nothing can be left behind before.
        ReplacingFile unnamed(path);
        ASSERT_TRUE(unnamed.Opened() && unnamed.Replacing());
        ASSERT_EQ(::write(unnamed.Fd(), "new", 3), 3);
        EXPECT_EQ(Names(), std::vector<std::string>{"list.anc"});
        ASSERT_TRUE(unnamed.Commit());
        EXPECT_EQ(Slurp(path), "new");
        EXPECT_EQ(Names(), std::vector<std::string>{"list.anc"});
    }
}

#if defined(__x86_64__)
// From now on this process cannot name a file by its descriptor alone (linkat with
// AT_EMPTY_PATH fails with ENOENT), as on kernels before 6.10 for anyone but the super-user.
bool RefuseNamingByDescriptor() {
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_linkat, 0, 3),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[4])),  // flags
        BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, AT_EMPTY_PATH, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | ENOENT),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    sock_fprog program{static_cast<unsigned short>(std::size(filter)), filter};
    return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

TEST_F(ReplaceFileTest, AKernelThatCannotNameByDescriptorNamesThroughProc) {
    if (!test::UnnamedFilesIn(Dir())) {
        GTEST_SKIP() << "no unnamed files here";
    }
    std::string path = Make("terms.txt", "old");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The first refusal turns the process to /proc; the second replace starts there.
        const bool done = RefuseNamingByDescriptor() && ReplaceFile(path, "first") == 0 &&
                          Slurp(path) == "first" && ReplaceFile(path, "second") == 0;
        ::_exit(done ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(Slurp(path), "second");
    EXPECT_EQ(Names(), std::vector<std::string>{"terms.txt"});
}
#endif

// Whether the file that `watch` watches is told to be gone within `ms` milliseconds.
bool GoneWithin(int watch, int ms) {
    pollfd ready{watch, POLLIN, 0};
    if (::poll(&ready, 1, ms) != 1) {
        return false;
    }
    alignas(inotify_event) char events[4096];
    const ssize_t got = ::read(watch, events, sizeof events);
    for (ssize_t at = 0; at < got;) {
        const auto* event = reinterpret_cast<const inotify_event*>(events + at);
        if (event->mask & IN_DELETE_SELF) {
            return true;
        }
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
    }
    return false;
}

TEST_F(ReplaceFileTest, AShortRunLetsGoOfWhatItReplacedOnlyOnceItHasEnded) {
    io_uring_params params{};
    const int ring = static_cast<int>(::syscall(__NR_io_uring_setup, 1, &params));
    if (ring < 0) {
        GTEST_SKIP() << "no kernel rings here: replaced files are let go at once";
    }
    ::close(ring);
    // Old files with room on disk to give back; one that has none is let go at once.
    std::string first = Make("first.htm", std::string(65536, 'o'));
    std::string other = Make("other.htm", std::string(65536, 'o'));
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, first.c_str(), IN_DELETE_SELF), 0);
    int toParent[2];
    int toChild[2];
    ASSERT_EQ(::pipe(toParent), 0);
    ASSERT_EQ(::pipe(toChild), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        LetReplacedFilesGoAtExit();
        bool done = ReplaceFile(first, "new") == 0;
        // More files than are held: the rest are let go at once, as ever.
        for (int i = 0; i < 100 && done; ++i) {
            done = ReplaceFile(other, std::to_string(i)) == 0;
        }
        char said = done ? 'y' : 'n';
        const bool told = ::write(toParent[1], &said, 1) == 1;
        (void)::read(toChild[0], &said, 1);  // until the parent has looked
        ::_exit(done && told ? 0 : 1);
    }
    char said = 0;
    ASSERT_EQ(::read(toParent[0], &said, 1), 1);
    EXPECT_EQ(said, 'y');
    EXPECT_EQ(Slurp(first), "new");
    EXPECT_FALSE(GoneWithin(watch, 0)) << "the old file was let go while the program ran";
    ASSERT_EQ(::write(toChild[1], "x", 1), 1);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_TRUE(GoneWithin(watch, 10000)) << "the old file was not let go when the program ended";
    EXPECT_EQ(Slurp(other), "99");
    EXPECT_EQ(Names(), (std::vector<std::string>{"first.htm", "other.htm"}));
    for (int fd : {watch, toParent[0], toParent[1], toChild[0], toChild[1]}) {
        ::close(fd);
    }
}

TEST_F(ReplaceFileTest, RunningOutOfMemoryEndsInTheHandlerWithNoScratchLeft) {
    std::string path = Make("out.htm", "kept");
    int status = RunGuarded(
        [&] {
            FileSink out(path);
            out.Write("begun");
            throw std::bad_alloc();
            return 0;
        },
        [] { return 2; });
    EXPECT_EQ(status, 2);
    EXPECT_EQ(RunGuarded([] { return 7; }, [] { return 2; }), 7);
    EXPECT_EQ(Slurp(path), "kept");
    EXPECT_EQ(Names(), std::vector<std::string>{"out.htm"});
}

}  // namespace
}  // namespace tagloom
