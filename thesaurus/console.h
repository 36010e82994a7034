// What thesimport and thesrecip share around their passes: file names from the command line
// or the console, opening the files, messages and run-time error reports.
#pragma once

#include <string>
#include <string_view>

#include "base/same_file.h"
#include "base/sink.h"
#include "thesaurus/line.h"
#include "thesaurus/model.h"
#include "thesaurus/run_error.h"

namespace tagloom {

// A write to a pipe whose reader has gone must fail like any other write and be reported,
// not end the program silently by the signal: call this first.
void ReportBrokenPipesAsWriteErrors();

// Settles the input name, then the output name, as SettleName does.
RunError SettleNames(int argc, char** argv, std::string& inputName, std::string& outputName);

// The name at argv[position] when given; otherwise prompt is written to standard output
// without a line end and the next line of standard input, cut to 255 characters, is the name.
// An empty name stands for standard input or output.
RunError SettleName(int argc, char** argv, int position, std::string_view prompt,
                    std::string& name);

// A descriptor for reading, standard input for "", or -1 when the file cannot be opened
// (a directory cannot).
int OpenInputFile(const std::string& name);
// A new or emptied file, standard output for "", or -1 when it cannot be created.
int CreateOutputFile(const std::string& name);

// Closes the input; a failure is a read error.
RunError CloseInputFile(int fd);
// Writes out what is buffered and closes the output; a failure is a write error.
RunError CloseOutputFile(FdSink& sink, int fd);
// Runs a reading pass over the whole input and closes it; the first failure is returned.
RunError ReadInputFile(int fd, ThesaurusModel& model,
                       RunError (*readingPass)(LineReader&, ThesaurusModel&));
// Runs a writing pass into the output and closes it; returns the exit status, after reporting
// the first failure.
int WriteOutputFile(int fd, const ThesaurusModel& model,
                    RunError (*writingPass)(const ThesaurusModel&, Sink&));
// Closes without looking at the result, on a path that ends with a message anyway.
void DiscardFile(int fd);

// One whole line on standard output.
void WriteMessage(std::string_view text);
// Reports the error on the console and returns the exit status that goes with it.
int ReportRunError(const RunError& error);

}  // namespace tagloom
