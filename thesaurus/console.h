// What thesimport and thesrecip share around their passes: file names from the command line
// or the console, opening the files, messages and run-time error reports.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/replace_file.h"
#include "base/sink.h"
#include "thesaurus/line.h"
#include "thesaurus/model.h"
#include "thesaurus/run_error.h"

namespace tagloom {

// Runs a program's body as every console program runs: descriptors, signals and the file
// size limit set up as base/process.h does, a write to a pipe whose reader has gone failing
// like any other write (reported, not ending the program silently by the signal), and memory
// that runs out anywhere ending in run-time error 203.
int RunConsoleProgram(int argc, char** argv, int (*body)(int argc, char** argv));

// A name for a file; none when the name typed was too long to be taken as it is (a name cut
// short would name another file).
using FileName = std::optional<std::string>;

// Settles the input name, then the output name, as SettleName does.
RunError SettleNames(int argc, char** argv, FileName& inputName, FileName& outputName);

// The name at argv[position] when given; otherwise prompt is written to standard output
// without a line end and the next line of standard input is the name. An answer of more than
// 255 characters is refused. An empty name stands for standard input or output.
RunError SettleName(int argc, char** argv, int position, std::string_view prompt, FileName& name);

// The messages of a file that cannot be opened, with the exit status 2 that goes with them.
int CouldNotOpenInputFile();
int CouldNotOpenOutputFile();

// A descriptor for reading, standard input for "", or -1 when the file cannot be opened
// (a directory cannot).
int OpenInputFile(const FileName& name);

// Where the lines go: standard output for "", otherwise a file that replaces the one of that
// name only once all of it is written (base/replace_file.h), so the output may be the input.
class OutputFile {
  public:
    explicit OutputFile(const FileName& name);
    bool Opened() const { return fd_ >= 0; }
    int Fd() const { return fd_; }
    // Whether the lines go to a scratch file that is synced and put in place when whole.
    bool Replacing() const { return file_ && file_->Replacing(); }
    // Puts a file in place; false when that failed.
    bool Commit();

  private:
    std::optional<ReplacingFile> file_;
    int fd_ = -1;
};

// Closes the input; a failure is a read error.
RunError CloseInputFile(int fd);
// Writes out what is buffered and puts the output in place; a failure is a write error.
RunError CloseOutputFile(FdSink& sink, OutputFile& output);
// Runs a reading pass over the whole input and closes it; the first failure is returned. An
// input longer than any thesaurus (kMaxInputBytes) is a heap overflow.
RunError ReadInputFile(int fd, ThesaurusModel& model,
                       RunError (*readingPass)(LineReader&, ThesaurusModel&));
// Runs a writing pass into the output and puts it in place; returns the exit status, after
// reporting the first failure.
int WriteOutputFile(OutputFile& output, const ThesaurusModel& model,
                    RunError (*writingPass)(const ThesaurusModel&, Sink&));
// Closes without looking at the result, on a path that ends with a message anyway.
void DiscardFile(int fd);

// One whole line on standard output.
void WriteMessage(std::string_view text);
// Reports the error on the console and returns the exit status that goes with it.
int ReportRunError(const RunError& error);

}  // namespace tagloom
