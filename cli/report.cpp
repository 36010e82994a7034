/*
 * Puts messages on standard error, each led by the program's name. Notice, Stop and Error build
 * their text with BoxLine and send it through WriteErrorLine; both Tell overloads end in Notice or
 * Stop, and only Notice depends on verbose_.
 */
#include "cli/report.h"

#include <unistd.h>
#include <cerrno>
#include <cstring>

namespace tagloom::cli {

void WriteErrorLine(std::string_view line) {
    std::string text(kProgramName);
    text += ": ";
    text += line;
    text += '\n';
    WriteStderr(text);
}

void WriteStderr(std::string_view text) {
    std::string_view rest = text;
    while (!rest.empty()) {
        ssize_t n = ::write(STDERR_FILENO, rest.data(), rest.size());
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return;  // nowhere left to tell it
        }
        // write() may take only a part: of 100 bytes with n at 60, the last 40 go round again.
        rest.remove_prefix(static_cast<std::size_t>(n));
    }
}

namespace {

// An empty body or a zero error leaves out its part with its separator, so "cannot open a.txt"
// with ENOENT becomes "cannot open a.txt (No such file or directory)".
std::string BoxLine(std::string_view caption, std::string_view body, int error) {
    std::string line(caption);
    if (!body.empty()) {
        line += ' ';
        line += body;
    }
    if (error != 0) {
        line += " (";
        line += std::strerror(error);
        line += ')';
    }
    return line;
}

}  // namespace

void Report::Notice(std::string_view caption, std::string_view body) {
    if (verbose_) {
        WriteErrorLine(BoxLine(caption, body, 0));
    }
}

void Report::Stop(std::string_view caption, std::string_view body, int error) {
    WriteErrorLine(BoxLine(caption, body, error));
}

void Report::Tell(const Message& message) {
    if (message.Text.Kind == Icon::Stop) {
        Stop(message.Text.Caption, message.Body, message.Error);
    } else {
        // Any other icon is silent unless verbose_ is set, and its Error number is not shown.
        Notice(message.Text.Caption, message.Body);
    }
}

void Report::Tell(const Outcome& outcome) {
    for (const Message& message : outcome.Messages) {
        Tell(message);
    }
}

void Report::Error(std::string_view text, int error) {
    WriteErrorLine(BoxLine(text, {}, error));
}

}  // namespace tagloom::cli
