/*
 * Runs the program in a child process and gathers its exit status, output and error text. Starting
 * writes the input to a file in the working directory, forks, and hands back the read end of the
 * error pipe; finishing drains that pipe, waits for the child and then reads the output file. Both
 * halves need the same Invocation, since its Dir and OutPath tell the second where the output
 * went.
 */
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

pid_t StartTagloom(const Invocation& run, int& errFd) {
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
        return -1;
    }
    pid_t pid = ::fork();
    if (pid == 0) {
        // Both files are opened before chdir, so a relative Dir or OutPath is resolved against the
        // test's own working directory.
        int fdIn = ::open(in.c_str(), O_RDONLY);
        int fdOut = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fdIn < 0 || fdOut < 0 || ::chdir(run.Dir.c_str()) != 0) {
            ::_exit(127);
        }
        ::dup2(fdIn, 0);
        ::dup2(fdOut, 1);
        ::dup2(errPipe[1], 2);
        ::close(fdIn);
        ::close(fdOut);
        ::close(errPipe[0]);
        ::close(errPipe[1]);
        // This has to follow the dup2 calls, which would otherwise fill the closed numbers again.
        for (int fd : run.Closed) {
            ::close(fd);
        }
        if (run.FileSizeLimit >= 0) {
            // The program itself must keep SIGXFSZ from killing it.
            rlimit limit{static_cast<rlim_t>(run.FileSizeLimit),
                         static_cast<rlim_t>(run.FileSizeLimit)};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        }
        if (run.MemoryLimit >= 0) {
            rlimit limit{static_cast<rlim_t>(run.MemoryLimit), static_cast<rlim_t>(run.MemoryLimit)};
            ::setrlimit(RLIMIT_AS, &limit);
        }
        for (const auto& [name, value] : run.Env) {
            ::setenv(name.c_str(), value.c_str(), 1);
        }
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(errPipe[1]);
    // The parent has closed its copy of the write end by now; while that stayed open, the read
    // loop in FinishTagloom would never see the end of the pipe.
    errFd = errPipe[0];
    return pid;
}

Result FinishTagloom(const Invocation& run, pid_t pid, int errFd, int* signal) {
    Result result;
    char chunk[4096];
    ssize_t n;
    // Reading comes before waitpid because a child that fills the pipe blocks until someone reads
    // it, and would never exit.
    while ((n = ::read(errFd, chunk, sizeof chunk)) > 0) {
        result.Err.append(chunk, static_cast<std::size_t>(n));
    }
    ::close(errFd);
    int status = 0;
    if (pid > 0 && ::waitpid(pid, &status, 0) == pid) {
        if (WIFEXITED(status)) {
            // Status keeps its -1 when a signal ended the child.
            result.Status = WEXITSTATUS(status);
        }
        if (signal != nullptr) {
            *signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
        }
    }
    if (run.OutPath.empty()) {
        result.Out = ReadFile(run.Dir + "/.stdout");
    }
    return result;
}

Result RunTagloom(const Invocation& run) {
    int errFd = -1;
    pid_t pid = StartTagloom(run, errFd);
    if (pid < 0) {
        return {};
    }
    return FinishTagloom(run, pid, errFd);
}

}  // namespace tagloom::test
