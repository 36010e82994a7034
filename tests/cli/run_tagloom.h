#pragma once
// Runs the tagloom program as a process, for the tests of tests/cli.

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
    long FileSizeLimit = -1;  // bytes a file written may hold, when not -1
    std::vector<std::pair<std::string, std::string>> Env;  // set in the program's environment
};

// Standard input and output go through files in `run.Dir`, standard error through a pipe,
// so that a limit on file sizes leaves it whole.
Result RunTagloom(const Invocation& run);

std::string ReadFile(const std::string& path);

}  // namespace tagloom::test
