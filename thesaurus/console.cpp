#include "thesaurus/console.h"

#include <cerrno>
#include <csignal>
#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "thesaurus/line.h"

namespace tagloom {

namespace {

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t done = write(fd, bytes.data(), bytes.size());
        if (done < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(done));
    }
    return true;
}

// Reads one answer from standard input a byte at a time, so that nothing beyond it is taken
// from a dump that follows on standard input. A terminal ends the answer with LF, so LF ends
// it here, and a CR just before the LF belongs to the line end.
RunError ReadAnswer(std::string& answer) {
    answer.clear();
    bool cut = false;
    for (;;) {
        char c = 0;
        ssize_t got = read(STDIN_FILENO, &c, 1);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return {RunErrorCode::DiskRead, CodeLocation::ReadName};
        }
        if (got == 0 || c == '\n') {
            break;
        }
        if (answer.size() <= kLineLimit) {
            answer.push_back(c);
        } else {
            cut = true;
        }
    }
    if (!cut && !answer.empty() && answer.back() == '\r') {
        answer.pop_back();
    }
    if (answer.size() > kLineLimit) {
        answer.resize(kLineLimit);
    }
    return {};
}

}  // namespace

void ReportBrokenPipesAsWriteErrors() {
    signal(SIGPIPE, SIG_IGN);
}

RunError SettleName(int argc, char** argv, int position, std::string_view prompt,
                    std::string& name) {
    if (position < argc) {
        name = argv[position];
        return {};
    }
    if (!WriteAll(STDOUT_FILENO, prompt)) {
        return {RunErrorCode::DiskWrite, CodeLocation::WritePrompt};
    }
    return ReadAnswer(name);
}

RunError SettleNames(int argc, char** argv, std::string& inputName, std::string& outputName) {
    if (RunError error = SettleName(argc, argv, 1, "Input file: ", inputName)) {
        return error;
    }
    return SettleName(argc, argv, 2, "Output file: ", outputName);
}

int OpenInputFile(const std::string& name) {
    if (name.empty()) {
        return STDIN_FILENO;
    }
    int fd = open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return -1;
    }
    struct stat info;
    if (fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
        close(fd);
        return -1;
    }
    return fd;
}

int CreateOutputFile(const std::string& name) {
    if (name.empty()) {
        return STDOUT_FILENO;
    }
    return open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
}

RunError CloseInputFile(int fd) {
    if (close(fd) != 0) {
        return {RunErrorCode::DiskRead, CodeLocation::CloseInput};
    }
    return {};
}

RunError CloseOutputFile(FdSink& sink, int fd) {
    if (!sink.Flush()) {
        return {RunErrorCode::DiskWrite, CodeLocation::FlushOutput};
    }
    if (close(fd) != 0) {
        return {RunErrorCode::DiskWrite, CodeLocation::CloseOutput};
    }
    return {};
}

RunError ReadInputFile(int fd, ThesaurusModel& model,
                       RunError (*readingPass)(LineReader&, ThesaurusModel&)) {
    LineReader reader(fd);
    if (RunError error = readingPass(reader, model)) {
        return error;
    }
    return CloseInputFile(fd);
}

int WriteOutputFile(int fd, const ThesaurusModel& model,
                    RunError (*writingPass)(const ThesaurusModel&, Sink&)) {
    FdSink sink(fd);
    if (RunError error = writingPass(model, sink)) {
        return ReportRunError(error);
    }
    if (RunError error = CloseOutputFile(sink, fd)) {
        return ReportRunError(error);
    }
    return 0;
}

void DiscardFile(int fd) {
    close(fd);
}

void WriteMessage(std::string_view text) {
    std::string line(text);
    line.push_back('\n');
    WriteAll(STDOUT_FILENO, line);
}

int ReportRunError(const RunError& error) {
    char report[64];
    int size = std::snprintf(report, sizeof report, "Runtime error %d at %04X.\n",
                             static_cast<int>(error.Code), static_cast<unsigned>(error.Location));
    WriteAll(STDERR_FILENO, std::string_view(report, static_cast<std::size_t>(size)));
    return static_cast<int>(error.Code);
}

}  // namespace tagloom
