/*
 * Turns a command line into a running program, trying three places in turn: a program registered
 * by name with the current Desktop, then a registered family whose pattern fits, then a program
 * file started as a child process. Registration and lookup both reduce a name with ProgramKey, so
 * the two sides agree on case, folder and extension. WinExec does the splitting and reports each
 * outcome as one of two result codes.
 */
#include "win/exec.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <thread>
#include <vector>

#include "base/program_file.h"
#include "win/desktop.h"
#include "win/text.h"

extern char** environ;

namespace win {

namespace {

// Windows callers test WinExec for a result above 31, so 33 reads as success and 2 as failure.
constexpr UINT kStarted = 33;
constexpr UINT kNotFound = 2;

bool IsCommandBlank(char c) {
    return c == ' ' || c == '\t';
}

// The program name as the desktop compares it: the last component, without ".EXE".
std::string ProgramKey(std::string_view word) {
    std::size_t sep = word.find_last_of("/\\");
    if (sep != std::string_view::npos) {
        word.remove_prefix(sep + 1);
    }
    // The length test keeps a name that is nothing but ".exe" from becoming an empty key.
    // "c:\windows\NOTEPAD.EXE" loses its folder, then its extension, and ends as "notepad".
    if (word.size() > 4 && EqualNoCase(word.substr(word.size() - 4), ".exe")) {
        word.remove_suffix(4);
    }
    return LowerAscii(word);
}

}  // namespace

void Desktop::RegisterProgram(std::string name, DesktopProgram program) {
    // Registering a name again replaces the earlier program.
    programs_[ProgramKey(name)] = std::move(program);
}

const DesktopProgram* Desktop::FindProgram(std::string_view word) const {
    auto it = programs_.find(ProgramKey(word));
    return it == programs_.end() ? nullptr : &it->second;
}

void Desktop::RegisterProgramFamily(std::string pattern, DesktopProgramFamily program) {
    std::string key = ProgramKey(pattern);
    // A known pattern is replaced in place and keeps its rank, which matters because the lookup
    // takes the first match.
    for (auto& [known, start] : families_) {
        if (known == key) {
            start = std::move(program);
            return;
        }
    }
    families_.emplace_back(std::move(key), std::move(program));
}

const DesktopProgramFamily* Desktop::FindProgramFamily(std::string_view word) const {
    std::string key = ProgramKey(word);
    for (const auto& [pattern, program] : families_) {
        // For "google-chrome*" the first 13 characters are compared: "google-chrome-stable"
        // matches, while the shorter "google" does not. A bare "*" compares nothing and takes
        // every name.
        bool matches = !pattern.empty() && pattern.back() == '*'
                           ? key.compare(0, pattern.size() - 1, pattern, 0, pattern.size() - 1) == 0
                           : key == pattern;
        if (matches) {
            return &program;
        }
    }
    return nullptr;
}

void RegisterDesktopProgramFamily(std::string_view pattern, DesktopProgramFamily program) {
    Desktop::Current().RegisterProgramFamily(std::string(pattern), std::move(program));
}

void RegisterDesktopProgram(std::string_view name, DesktopProgram program) {
    Desktop::Current().RegisterProgram(std::string(name), std::move(program));
}

UINT WinExec(std::string_view commandLine, int show) {
    while (!commandLine.empty() && IsCommandBlank(commandLine.front())) {
        commandLine.remove_prefix(1);
    }
    std::size_t blank = 0;
    while (blank < commandLine.size() && !IsCommandBlank(commandLine[blank])) {
        ++blank;
    }
    std::string word(commandLine.substr(0, blank));
    // Only the one blank that ends the word is dropped; further blanks stay in the tail.
    std::string tail(blank < commandLine.size() ? commandLine.substr(blank + 1) : "");
    if (word.empty()) {
        return kNotFound;
    }
    if (const DesktopProgram* program = Desktop::Current().FindProgram(word)) {
        // A copy is called, so a program that registers its own name again while starting does not
        // replace the function it is running in.
        DesktopProgram start = *program;
        return start(tail, show) ? kStarted : kNotFound;
    }
    if (const DesktopProgramFamily* family = Desktop::Current().FindProgramFamily(word)) {
        DesktopProgramFamily start = *family;
        return start(word, tail, show) ? kStarted : kNotFound;
    }
    std::string path = tagloom::FindProgramFile(word);
    if (path.empty()) {
        return kNotFound;
    }
    std::vector<std::string> args{word};
    std::size_t i = 0;
    while (i < tail.size()) {
        while (i < tail.size() && IsCommandBlank(tail[i])) {
            ++i;
        }
        std::size_t start = i;
        while (i < tail.size() && !IsCommandBlank(tail[i])) {
            ++i;
        }
        if (i > start) {
            args.push_back(tail.substr(start, i - start));
        }
    }
    std::vector<char*> argv;
    // By reference, because argv must point into the strings of args; args may not change from
    // here until the spawn has returned.
    for (std::string& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // Its own session: the program outlives us and takes no signals meant for us.
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
    pid_t pid = 0;
    // posix_spawn returns its error number directly. The program sees the word as typed as its
    // argv[0], not the path that was found.
    int error = ::posix_spawn(&pid, path.c_str(), nullptr, &attr, argv.data(), environ);
    posix_spawnattr_destroy(&attr);
    if (error != 0) {
        return kNotFound;
    }
    // Nobody waits for the program; this reaps it when it ends, so it leaves no zombie.
    std::thread([pid] { ::waitpid(pid, nullptr, 0); }).detach();
    return kStarted;
}

}  // namespace win
