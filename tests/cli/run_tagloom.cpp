#include "tests/cli/run_tagloom.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace tagloom::test {

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

Result RunTagloom(const Invocation& run) {
    std::string in = run.Dir + "/.stdin";
    std::ofstream(in, std::ios::binary) << run.In;
    std::string out = run.OutPath.empty() ? run.Dir + "/.stdout" : run.OutPath;
    std::vector<std::string> args = run.Args;
    args.insert(args.begin(), TAGLOOM_PROGRAM);
    std::vector<char*> argv;
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    int errPipe[2];
    if (::pipe(errPipe) != 0) {
        return {};
    }
    pid_t pid = ::fork();
    if (pid == 0) {
        int fdIn = ::open(in.c_str(), O_RDONLY);
        int fdOut = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fdIn < 0 || fdOut < 0 || ::chdir(run.Dir.c_str()) != 0) {
            ::_exit(127);
        }
        ::dup2(fdIn, 0);
        ::dup2(fdOut, 1);
        ::dup2(errPipe[1], 2);
        ::close(errPipe[0]);
        ::close(errPipe[1]);
        if (run.FileSizeLimit >= 0) {
            // A write past the limit then fails with EFBIG instead of killing.
            ::signal(SIGXFSZ, SIG_IGN);
            rlimit limit{static_cast<rlim_t>(run.FileSizeLimit),
                         static_cast<rlim_t>(run.FileSizeLimit)};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        }
        for (const auto& [name, value] : run.Env) {
            ::setenv(name.c_str(), value.c_str(), 1);
        }
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    Result result;
    ::close(errPipe[1]);
    char chunk[4096];
    ssize_t n;
    while ((n = ::read(errPipe[0], chunk, sizeof chunk)) > 0) {
        result.Err.append(chunk, static_cast<std::size_t>(n));
    }
    ::close(errPipe[0]);
    int status = 0;
    if (pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status)) {
        result.Status = WEXITSTATUS(status);
    }
    if (run.OutPath.empty()) {
        result.Out = ReadFile(out);
    }
    return result;
}

}  // namespace tagloom::test
