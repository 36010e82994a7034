/*
 * Takes a program from its command line to its exit status: names are settled, the input is opened
 * and read into a model, and the model is written to an output that is then committed. Failures
 * travel as RunError values, which test true when set, until ReportRunError prints one and turns
 * its code into the exit status. Prompts and messages go to standard output, run-time errors to
 * standard error, both through WriteAll.
 */
#include "thesaurus/console.h"

#include <cerrno>
#include <csignal>
#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/process.h"
#include "base/replace_file.h"
#include "thesaurus/line.h"

namespace tagloom {

namespace {

// A write may take only part of the bytes, so the rest is offered again: if 5 of the 12 bytes of
// "Input file: " go out, the next turn starts at the sixth.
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
// it here, and a CR just before the LF belongs to the line end. An answer too long to keep is
// read to its end and refused.
RunError ReadAnswer(FileName& name) {
    std::string answer;
    bool tooLong = false;
    for (;;) {
        char c = 0;
        ssize_t got = read(STDIN_FILENO, &c, 1);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return {RunErrorCode::DiskRead, CodeLocation::ReadName};
        }
        // The end of input ends an answer as LF does, so an exhausted standard input gives an
        // empty name, not an error.
        if (got == 0 || c == '\n') {
            break;
        }
        // Keeps up to 256 characters, one more than the limit, because the last may be the CR of
        // the line end. 255 characters and a CR shrink to 255 and pass; 256 without a CR are
        // refused below.
        if (answer.size() <= kLineLimit) {
            answer.push_back(c);
        } else {
            tooLong = true;
        }
    }
    if (!tooLong && !answer.empty() && answer.back() == '\r') {
        answer.pop_back();
    }
    if (tooLong || answer.size() > kLineLimit) {
        name.reset();
    } else {
        name = std::move(answer);
    }
    return {};
}

int CouldNotOpen(std::string_view message) {
    WriteMessage(message);
    return 2;
}

}  // namespace

int RunConsoleProgram(int argc, char** argv, int (*body)(int argc, char** argv)) {
    PrepareProcess();
    LetReplacedFilesGoAtExit();
    signal(SIGPIPE, SIG_IGN);
    return RunGuarded([&] { return body(argc, argv); },
                      [] { return ReportRunError({RunErrorCode::HeapOverflow, CodeLocation::Run}); });
}

RunError SettleName(int argc, char** argv, int position, std::string_view prompt, FileName& name) {
    // A name given as an argument skips both the prompt and the length limit, and an empty
    // argument counts as given.
    if (position < argc) {
        name = argv[position];
        return {};
    }
    if (!WriteAll(STDOUT_FILENO, prompt)) {
        return {RunErrorCode::DiskWrite, CodeLocation::WritePrompt};
    }
    return ReadAnswer(name);
}

RunError SettleNames(int argc, char** argv, FileName& inputName, FileName& outputName) {
    if (RunError error = SettleName(argc, argv, 1, "Input file: ", inputName)) {
        return error;
    }
    return SettleName(argc, argv, 2, "Output file: ", outputName);
}

int CouldNotOpenInputFile() {
    return CouldNotOpen("Could not open input file.");
}

int CouldNotOpenOutputFile() {
    return CouldNotOpen("Could not open output file.");
}

int OpenInputFile(const FileName& name) {
    if (!name) {
        return -1;
    }
    if (name->empty()) {
        return STDIN_FILENO;
    }
    int fd = open(name->c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return -1;
    }
    // Opening a directory for reading succeeds, so only its mode can refuse it here.
    struct stat info;
    if (fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
        close(fd);
        return -1;
    }
    return fd;
}

// A refused name leaves fd_ at -1, so Opened() is false. For standard output file_ stays empty,
// which Commit() takes as nothing to put in place.
OutputFile::OutputFile(const FileName& name) {
    if (!name) {
        return;
    }
    if (name->empty()) {
        fd_ = STDOUT_FILENO;
        return;
    }
    file_.emplace(*name);
    fd_ = file_->Fd();
}

bool OutputFile::Commit() {
    fd_ = -1;
    return !file_ || file_->Commit();
}

RunError CloseInputFile(int fd) {
    if (close(fd) != 0) {
        return {RunErrorCode::DiskRead, CodeLocation::CloseInput};
    }
    return {};
}

RunError CloseOutputFile(FdSink& sink, OutputFile& output) {
    // The flush must come first: Commit() would otherwise put a file in place without the bytes
    // still in the sink.
    if (!sink.Flush()) {
        return {RunErrorCode::DiskWrite, CodeLocation::FlushOutput};
    }
    if (!output.Commit()) {
        return {RunErrorCode::DiskWrite, CodeLocation::CloseOutput};
    }
    return {};
}

// Closes fd only after a pass that succeeds; after a failed one it is still open.
RunError ReadInputFile(int fd, ThesaurusModel& model,
                       RunError (*readingPass)(LineReader&, ThesaurusModel&)) {
    LineReader reader(fd);
    if (RunError error = readingPass(reader, model)) {
        // The pass reports any failed read alike; the reader's EFBIG marks input beyond 64 MiB.
        if (error.Code == RunErrorCode::DiskRead && reader.Error() == EFBIG) {
            error.Code = RunErrorCode::HeapOverflow;  // more than any thesaurus that fits
        }
        return error;
    }
    return CloseInputFile(fd);
}

int WriteOutputFile(OutputFile& output, const ThesaurusModel& model,
                    RunError (*writingPass)(const ThesaurusModel&, Sink&)) {
    // Large pieces: a file is written out, and started on its way to the disk, in a few
    // writes while the next piece fills.
    constexpr std::size_t kOutputBuffer = 256 * 1024;
    FdSink sink(output.Fd(), kOutputBuffer);
    if (output.Replacing()) {
        sink.WriteBackEarly();
    }
    // Returning here skips the commit, so an incomplete output does not replace an existing file.
    if (RunError error = writingPass(model, sink)) {
        return ReportRunError(error);
    }
    if (RunError error = CloseOutputFile(sink, output)) {
        return ReportRunError(error);
    }
    return 0;
}

void DiscardFile(int fd) {
    close(fd);
}

void WriteMessage(std::string_view text) {
    // Text and line end are joined so that they go out in one write where the system takes it
    // whole.
    std::string line(text);
    line.push_back('\n');
    WriteAll(STDOUT_FILENO, line);
}

int ReportRunError(const RunError& error) {
    // The longest report is 39 characters (14 + 11 + 4 + 8 + 2), so it is never cut and size can
    // serve as its length.
    char report[64];
    int size = std::snprintf(report, sizeof report, "Runtime error %d at %04X.\n",
                             static_cast<int>(error.Code), static_cast<unsigned>(error.Location));
    WriteAll(STDERR_FILENO, std::string_view(report, static_cast<std::size_t>(size)));
    return static_cast<int>(error.Code);
}

}  // namespace tagloom
