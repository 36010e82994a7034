#pragma once
// Runs the tagloom program as a process, for the tests of tests/cli.

#include <sys/types.h>

#include <string>
#include <utility>
#include <vector>

namespace tagloom::test {

struct Result {
    int Status = -1;  // the exit status, -1 when the program did not exit by itself
    std::string Out;
    std::string Err;
};

struct Invocation {
    std::vector<std::string> Args;
    std::string In;           // standard input
    std::string Dir;          // the working directory
    std::string OutPath;      // standard output goes here when set (e.g. /dev/full)
    long FileSizeLimit = -1;  // bytes a file written may hold, when not -1 (as "ulimit -f")
    std::vector<std::pair<std::string, std::string>> Env;  // set in the program's environment
    std::vector<int> Closed;  // descriptors of 0, 1, 2 the program starts without
    long MemoryLimit = -1;    // bytes of address space, when not -1
};

// Standard input and output go through files in `run.Dir`, standard error through a pipe,
// so that a limit on file sizes leaves it whole.
Result RunTagloom(const Invocation& run);

// The same, started and left running; Finish waits for it. `signal` is what ended it, if one did.
pid_t StartTagloom(const Invocation& run, int& errFd);
Result FinishTagloom(const Invocation& run, pid_t pid, int errFd, int* signal = nullptr);

std::string ReadFile(const std::string& path);

}  // namespace tagloom::test
