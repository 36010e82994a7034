// thesimport and thesrecip run as processes: names from arguments and prompts, standard input
// and output, files that cannot be opened, failing writes and reads.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/examples.h"
#include "tests/support/sanitizer.h"
#include "tests/support/scratch.h"

extern char** environ;

namespace tagloom {
namespace {

namespace fs = std::filesystem;

const std::string kImport = std::string(TAGLOOM_BINARY_DIR) + "/thesaurus/thesimport/thesimport";
const std::string kRecip = std::string(TAGLOOM_BINARY_DIR) + "/thesaurus/thesrecip/thesrecip";

std::string ReadFile(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

void WriteFile(const fs::path& path, std::string_view bytes) {
    std::ofstream file(path, std::ios::binary);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The file size limit of the full-disk runs: room for a few lines only.
constexpr rlim_t program_limit = 1024;

struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
};

class Programs : public testing::Test {
  protected:
    void SetUp() override {
        WriteFile(dir_ / "fruit.dump", test::Example("fruit.dump"));
        WriteFile(dir_ / "fruit.lines", test::Example("fruit.expected.lines"));
    }

    fs::path Path(const std::string& name) const { return dir_ / name; }

    // Runs the program in the scratch folder with the given standard input, or with the file
    // stdinPath as standard input.
    Outcome Start(const std::string& program, const std::vector<std::string>& args,
                  std::string_view input = "", const std::string& stdoutPath = "",
                  const std::string& stdinPath = "") {
        WriteFile(Path(".stdin"), input);
        const std::string out = stdoutPath.empty() ? Path(".stdout").string() : stdoutPath;
        const std::string err = Path(".stderr").string();
        const std::string in = stdinPath.empty() ? Path(".stdin").string() : stdinPath;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        std::vector<std::string> argStrings = {program};
        argStrings.insert(argStrings.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& arg : argStrings) {
            argv.push_back(arg.data());
        }
        argv.push_back(nullptr);
        // The program finds relative names in the scratch folder.
        const fs::path cwd = fs::current_path();
        fs::current_path(dir_);
        pid_t pid = -1;
        int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
        fs::current_path(cwd);
        posix_spawn_file_actions_destroy(&actions);
        Outcome run;
        EXPECT_EQ(spawned, 0) << program;
        int status = 0;
        if (spawned == 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status)) {
            run.status = WEXITSTATUS(status);
        }
        run.out = stdoutPath.empty() ? ReadFile(out) : "";
        run.err = ReadFile(err);
        return run;
    }

    tagloom::test::ScratchDir scratch_;
    fs::path dir_ = scratch_.Dir();
};

TEST_F(Programs, NamesFromArgumentsFurtherArgumentsIgnored) {
    Outcome import = Start(kImport, {"fruit.dump", "out.lines", "ignored"});
    EXPECT_EQ(import.status, 0);
    EXPECT_EQ(import.out, "");
    EXPECT_EQ(import.err, "");
    EXPECT_EQ(ReadFile(Path("out.lines")), test::Example("fruit.expected.lines"));
    EXPECT_FALSE(fs::exists(Path("ignored")));

    Outcome recip = Start(kRecip, {"out.lines", "out.recip", "ignored"});
    EXPECT_EQ(recip.status, 0);
    EXPECT_EQ(recip.out, "");
    EXPECT_EQ(ReadFile(Path("out.recip")), test::Example("fruit.expected.recip"));
}

// A dump and a thesaurus file written by an editor here end their lines in LF alone: they
// give the same lines as with CR LF, which the output keeps.
TEST_F(Programs, FilesWithLfLineEndsReadAsTheirLines) {
    auto lfOnly = [](std::string text) {
        std::string lf;
        for (char c : text) {
            if (c != '\r') {
                lf.push_back(c);
            }
        }
        return lf;
    };
    WriteFile(Path("lf.dump"), lfOnly(test::Example("fruit.dump")));
    EXPECT_EQ(Start(kImport, {"lf.dump", "lf.lines"}).status, 0);
    EXPECT_EQ(ReadFile(Path("lf.lines")), test::Example("fruit.expected.lines"));
    WriteFile(Path("lf.lines"), lfOnly(test::Example("fruit.expected.lines")));
    EXPECT_EQ(Start(kRecip, {"lf.lines", "lf.recip"}).status, 0);
    EXPECT_EQ(ReadFile(Path("lf.recip")), test::Example("fruit.expected.recip"));
}

TEST_F(Programs, MissingNamesAreAskedForInputFirst) {
    struct Case {
        std::vector<std::string> args;
        std::string answers;
        std::string prompts;
    };
    const std::vector<Case> cases = {
        {{}, "fruit.dump\nout.lines\n", "Input file: Output file: "},
        {{}, "fruit.dump\r\nout.lines\r\n", "Input file: Output file: "},
        {{"fruit.dump"}, "out.lines\n", "Output file: "},
        {{}, "fruit.dump\nout.lines", "Input file: Output file: "},
    };
    for (const Case& c : cases) {
        fs::remove(Path("out.lines"));
        Outcome run = Start(kImport, c.args, c.answers);
        EXPECT_EQ(run.status, 0) << c.answers;
        EXPECT_EQ(run.out, c.prompts) << c.answers;
        EXPECT_EQ(ReadFile(Path("out.lines")), test::Example("fruit.expected.lines")) << c.answers;
    }
    Outcome recip = Start(kRecip, {}, "fruit.lines\nout.recip\n");
    EXPECT_EQ(recip.out, "Input file: Output file: ");
    EXPECT_EQ(ReadFile(Path("out.recip")), test::Example("fruit.expected.recip"));
}

TEST_F(Programs, AnswersOver255CharactersAreRefusedNotCut) {
    const std::string name(255, 'n');
    WriteFile(Path(name), test::Example("fruit.dump"));
    Outcome fits = Start(kImport, {}, name + "\nout.lines\n");
    EXPECT_EQ(fits.status, 0);
    EXPECT_EQ(ReadFile(Path("out.lines")), test::Example("fruit.expected.lines"));

    // Cut to 255 characters the answers would name the files above.
    Outcome input = Start(kImport, {}, name + "tail\nother.lines\n");
    EXPECT_EQ(input.status, 2);
    EXPECT_EQ(input.out, "Input file: Output file: Could not open input file.\n");
    EXPECT_FALSE(fs::exists(Path("other.lines")));

    Outcome output = Start(kImport, {}, "fruit.dump\n" + name + "tail\n");
    EXPECT_EQ(output.status, 2);
    EXPECT_EQ(output.out, "Input file: Output file: Could not open output file.\n");
    EXPECT_EQ(ReadFile(Path(name)), test::Example("fruit.dump"));
}

TEST_F(Programs, EmptyNamesMeanStandardInputAndOutput) {
    // Empty answers: the dump follows the two answers on standard input.
    Outcome prompted = Start(kImport, {}, "\n\n" + test::Example("fruit.dump"));
    EXPECT_EQ(prompted.status, 0);
    EXPECT_EQ(prompted.out, "Input file: Output file: " + test::Example("fruit.expected.lines"));

    Outcome import = Start(kImport, {"", ""}, test::Example("fruit.dump"));
    EXPECT_EQ(import.status, 0);
    EXPECT_EQ(import.out, test::Example("fruit.expected.lines"));

    Outcome recip = Start(kRecip, {"", ""}, test::Example("fruit.expected.lines"));
    EXPECT_EQ(recip.status, 0);
    EXPECT_EQ(recip.out, test::Example("fruit.expected.recip"));

    Outcome toFile = Start(kRecip, {"", "out.recip"}, test::Example("fruit.expected.lines"));
    EXPECT_EQ(toFile.out, "");
    EXPECT_EQ(ReadFile(Path("out.recip")), test::Example("fruit.expected.recip"));
}

TEST_F(Programs, FilesThatCannotBeOpenedEndWithAMessage) {
    fs::create_directory(Path("folder"));
    for (const std::string& program : {kImport, kRecip}) {
        for (const char* input : {"missing.dump", "folder"}) {
            Outcome run = Start(program, {input, "out.lines"});
            EXPECT_EQ(run.status, 2) << program << " " << input;
            EXPECT_EQ(run.out, "Could not open input file.\n") << program << " " << input;
            EXPECT_FALSE(fs::exists(Path("out.lines")));
        }
        const std::string input = program == kImport ? "fruit.dump" : "fruit.lines";
        const std::string before = ReadFile(Path(input));
        for (const char* output : {"no/such/folder/out.lines", "folder"}) {
            Outcome run = Start(program, {input, output});
            EXPECT_EQ(run.status, 2) << program << " " << output;
            EXPECT_EQ(run.out, "Could not open output file.\n") << program << " " << output;
        }
        EXPECT_EQ(ReadFile(Path(input)), before);
    }
}

TEST_F(Programs, FailedWriteIsRunTimeError101) {
    for (const std::string& program : {kImport, kRecip}) {
        Outcome run =
            Start(program, {program == kImport ? "fruit.dump" : "fruit.lines", "/dev/full"});
        EXPECT_EQ(run.status, 101) << program;
        EXPECT_EQ(run.out, "");
        EXPECT_TRUE(run.err.starts_with("Runtime error 101 at ")) << run.err;
        EXPECT_TRUE(run.err.ends_with(".\n")) << run.err;
    }
    // Standard output that is full.
    Outcome toStdout = Start(kRecip, {"fruit.lines", ""}, "", "/dev/full");
    EXPECT_EQ(toStdout.status, 101);
}

TEST_F(Programs, WriteToAPipeWithoutReaderIsRunTimeError101) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    close(fds[0]);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::string program = kRecip;
    std::string input = Path("fruit.lines").string();
    std::string output;
    char* argv[] = {program.data(), input.data(), output.data(), nullptr};
    pid_t pid = -1;
    ASSERT_EQ(posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 101);
}

TEST_F(Programs, FailedReadIsRunTimeError100) {
    // Reading a process's memory from address 0 fails.
    for (const std::string& program : {kImport, kRecip}) {
        Outcome run = Start(program, {"/proc/self/mem", "out.lines"});
        EXPECT_EQ(run.status, 100) << program << run.out;
        EXPECT_TRUE(run.err.starts_with("Runtime error 100 at ")) << run.err;
    }
}

TEST_F(Programs, FullListIsRunTimeError214) {
    std::string dump;
    for (int i = 0; i <= 16380; ++i) {
        dump += "ADD\r\nterm" + std::to_string(i) + "\r\n:\r\n:\r\n";
    }
    WriteFile(Path("big.dump"), dump);
    Outcome run = Start(kImport, {"big.dump", "out.lines"});
    EXPECT_EQ(run.status, 214);
    EXPECT_TRUE(run.err.starts_with("Runtime error 214 at ")) << run.err;
    // Nothing is written before the whole dump is in.
    EXPECT_EQ(ReadFile(Path("out.lines")), "");
}

TEST_F(Programs, OutOfMemoryIsRunTimeError203) {
#ifdef TAGLOOM_UNDER_ASAN
    GTEST_SKIP() << "the sanitizer runtime needs more address space than the limit leaves";
#else
    // Long terms need more memory than the limit leaves; the program itself starts within it.
    std::string dump;
    for (int i = 0; i < 16000; ++i) {
        dump += "ADD\r\n" + std::to_string(100000 + i) + std::string(249, 'x') + "\r\n:\r\n:\r\n";
    }
    WriteFile(Path("long.dump"), dump);
    const std::string err = Path(".stderr").string();
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        rlimit limit{3 << 20, 3 << 20};
        setrlimit(RLIMIT_AS, &limit);
        int errFd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(errFd, 2);
        std::string input = Path("long.dump").string();
        std::string output = Path("out.lines").string();
        execl(kImport.c_str(), kImport.c_str(), input.c_str(), output.c_str(), nullptr);
        _exit(127);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 203);
    EXPECT_TRUE(ReadFile(err).starts_with("Runtime error 203 at ")) << ReadFile(err);
#endif
}

// Runs the program with its output and error thrown away, `prepare` done in the child first;
// the pid, to be waited for.
pid_t SpawnIn(const fs::path& dir, const std::string& program, std::vector<std::string> args,
              void (*prepare)()) {
    pid_t pid = fork();
    if (pid == 0) {
        int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 1);
        dup2(null, 2);
        if (chdir(dir.c_str()) != 0) {
            _exit(127);
        }
        prepare();
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (std::string& arg : args) {
            argv.push_back(arg.data());
        }
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    return pid;
}

TEST_F(Programs, AFullDiskLeavesTheOldOutputWhole) {
    std::string lines;
    for (int i = 0; i < 300; ++i) {
        lines += "term" + std::to_string(i) + "!BT!fruit\r\n";
    }
    WriteFile(Path("many.lines"), lines);
    std::string dump;
    for (int i = 0; i < 300; ++i) {
        dump += "ADD\r\nterm" + std::to_string(i) + "\r\n:\r\n:\r\n";
    }
    WriteFile(Path("many.dump"), dump);
    for (const std::string& program : {kImport, kRecip}) {
        WriteFile(Path("out.lines"), "the good file");
        const std::string input = program == kImport ? "many.dump" : "many.lines";
        // As under "ulimit -f 1": the programs keep SIGXFSZ from killing them.
        pid_t pid = SpawnIn(dir_, program, {input, "out.lines"}, [] {
            rlimit limit{program_limit, program_limit};
            setrlimit(RLIMIT_FSIZE, &limit);
        });
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status)) << program << " ended by signal " << WTERMSIG(status);
        EXPECT_EQ(WEXITSTATUS(status), 101) << program;
        EXPECT_EQ(ReadFile(Path("out.lines")), "the good file") << program;
        EXPECT_EQ(test::ScratchLeftIn(dir_), "") << program;
    }
    // Its only copy, read and written by one run.
    WriteFile(Path("only.lines"), lines);
    pid_t pid = SpawnIn(dir_, kRecip, {"only.lines", "only.lines"}, [] {
        rlimit limit{program_limit, program_limit};
        setrlimit(RLIMIT_FSIZE, &limit);
    });
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_EQ(ReadFile(Path("only.lines")), lines);
}

TEST_F(Programs, TermIntAndHupRemoveTheScratchFile) {
    WriteFile(Path("out.lines"), "the good file");
    ASSERT_EQ(mkfifo(Path("dump").c_str(), 0600), 0);
    std::vector<int> signals = {SIGTERM, SIGINT, SIGHUP};
    if (test::UnnamedFilesIn(dir_)) {
        signals.push_back(SIGKILL);  // the scratch file has no name yet: nothing is left
    }
    for (int signal : signals) {
        // Held open and never ended: thesimport has made its output and waits for the dump.
        int writer = open(Path("dump").c_str(), O_RDWR);
        ASSERT_GE(writer, 0);
        pid_t pid = SpawnIn(dir_, kImport, {"dump", "out.lines"}, [] {});
        for (int i = 0; i < 3000 && !test::WritesScratchIn(pid, dir_); ++i) {
            usleep(10000);
        }
        EXPECT_TRUE(test::WritesScratchIn(pid, dir_)) << signal;
        kill(pid, signal);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        close(writer);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << signal;
        EXPECT_EQ(ReadFile(Path("out.lines")), "the good file");
        EXPECT_EQ(test::ScratchLeftIn(dir_), "");
    }
}

TEST_F(Programs, EndlessInputsEndInARunTimeError) {
    for (const std::string& program : {kImport, kRecip}) {
        for (const char* device : {"/dev/zero", "/dev/urandom"}) {
            Outcome run = Start(program, {device, "out.lines"});
            EXPECT_TRUE(run.status == 203 || run.status == 214 || run.status == 0)
                << program << " " << device << ": " << run.status;
            if (run.status != 0) {  // random bytes may hold a Ctrl-Z, which ends the text
                EXPECT_TRUE(run.err.starts_with("Runtime error ")) << run.err;
                EXPECT_FALSE(fs::exists(Path("out.lines")));
            }
            fs::remove(Path("out.lines"));
        }
    }
    EXPECT_EQ(Start(kImport, {"/dev/zero", "out.lines"}).err, "Runtime error 203 at 0201.\n");
}

TEST_F(Programs, SameFileAsInputAndOutputKeepsTheInput) {
    const std::string lines = test::Example("fruit.expected.lines");
    struct Case {
        const char* how;
        std::string output;
    };
    ASSERT_EQ(link(Path("fruit.dump").c_str(), Path("hard.link").c_str()), 0);
    fs::create_symlink("fruit.dump", Path("soft.link"));
    const std::vector<Case> cases = {
        {"same name", "fruit.dump"},
        {"other spelling", "./fruit.dump"},
        {"absolute path", Path("fruit.dump").string()},
        {"hard link", "hard.link"},
        {"symbolic link", "soft.link"},
    };
    for (const Case& c : cases) {
        WriteFile(Path("fruit.dump"), test::Example("fruit.dump"));
        Outcome run = Start(kImport, {"fruit.dump", c.output});
        EXPECT_EQ(run.status, 0) << c.how;
        EXPECT_EQ(ReadFile(Path(c.output)), lines) << c.how;
    }
    EXPECT_TRUE(fs::is_symlink(Path("soft.link")));
    // A new file takes the place of the name written: another hard link keeps the old one.
    WriteFile(Path("fruit.dump"), test::Example("fruit.dump"));
    ASSERT_EQ(link(Path("fruit.dump").c_str(), Path("second.link").c_str()), 0);
    EXPECT_EQ(Start(kImport, {"fruit.dump", "second.link"}).status, 0);
    EXPECT_EQ(ReadFile(Path("second.link")), lines);
    EXPECT_EQ(ReadFile(Path("fruit.dump")), test::Example("fruit.dump"));
    // The dump on standard input and the output named: the same file too.
    WriteFile(Path("fruit.dump"), test::Example("fruit.dump"));
    Outcome redirected = Start(kImport, {"", "fruit.dump"}, "", "", Path("fruit.dump").string());
    EXPECT_EQ(redirected.status, 0);
    EXPECT_EQ(ReadFile(Path("fruit.dump")), lines);

    Outcome recip = Start(kRecip, {"fruit.lines", "fruit.lines"});
    EXPECT_EQ(recip.status, 0);
    EXPECT_EQ(ReadFile(Path("fruit.lines")), test::Example("fruit.expected.recip"));
}

}  // namespace
}  // namespace tagloom
