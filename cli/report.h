#pragma once
// What tagloom tells on standard error. The window's message boxes become one line each:
// notices (the information icon) only with --verbose, errors (the stop icon) always.

#include <cstddef>
#include <string>
#include <string_view>

#include "ops/outcome.h"

namespace tagloom::cli {

inline constexpr std::string_view kProgramName = "tagloom";
// The name that stands for standard input or output, in arguments and in messages.
inline constexpr std::string_view kStandardStream = "-";

class Report {
  public:
    explicit Report(bool verbose) : verbose_(verbose) {}

    // A notice of the window: caption and body on one line, only when verbose.
    void Notice(std::string_view caption, std::string_view body = {});
    // An error box of the window; `error` (an errno) adds the reason when not 0.
    void Stop(std::string_view caption, std::string_view body = {}, int error = 0);
    // A message of an operation, by its icon: a notice or an error box.
    void Tell(const Message& message);
    // Every message of an outcome, in order.
    void Tell(const Outcome& outcome);
    // An error that has no box in the window, such as an input that cannot be opened.
    void Error(std::string_view text, int error = 0);

    bool Verbose() const { return verbose_; }

  private:
    bool verbose_;
};

// "tagloom: " and `line` on standard error, written at once so that lines of several
// runs never mix.
void WriteErrorLine(std::string_view line);
// `text` on standard error as it is.
void WriteStderr(std::string_view text);

}  // namespace tagloom::cli
