#pragma once
// Inputs read whole and outputs that tell whether every byte reached its place. A name "-"
// is standard input or output.

#include <sys/types.h>
#include <cstddef>
#include <limits>
#include <memory>
#include <optional>
#include <string>

#include "base/document_buffer.h"
#include "base/sink.h"
#include "cli/report.h"

namespace tagloom::cli {

enum class ReadStatus {
    Read,
    CannotRead,  // not opened
    ReadFailed,  // opened, but a read failed
    TooLarge,
    NoMemory,
};

struct InputText {
    ReadStatus Status = ReadStatus::CannotRead;
    std::string Bytes;
    int Error = 0;  // errno when CannotRead or ReadFailed
};

// Reads the file `name`, or standard input for "-", whole. More than `limit` bytes give
// TooLarge; the reading stops there, so a long stream is never held.
InputText ReadInput(const std::string& name,
                    std::size_t limit = std::numeric_limits<std::size_t>::max());

// Captions for an input that cannot be opened or read; empty: "cannot read NAME".
struct ReadCaptions {
    std::string_view CannotOpen;
    std::string_view ReadFailed;
};

// ReadInput, telling what went wrong in the window's words. Nothing when it failed.
std::optional<std::string> ReadInputTold(
    const std::string& name, Report& report,
    std::size_t limit = std::numeric_limits<std::size_t>::max(), ReadCaptions captions = {});

// The last component of a path: the name and extension of the file.
std::string FileNameOf(const std::string& path);

// Where a result goes. Nothing of it is visible under the target's name before Finish has
// written it whole; a file being replaced keeps its old content on every failure.
class Output {
  public:
    enum class Kind { Standard, File, Replacing };

    static Output ToStandard() { return Output(Kind::Standard, std::string(kStandardStream)); }
    // A file created anew, replacing one of the same name, as the window writes.
    static Output ToFile(const std::string& path) { return Output(Kind::File, path); }
    // An existing file, replaced by a new one written beside it once that one is complete.
    static Output Replacing(const std::string& path) { return Output(Kind::Replacing, path); }

    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;
    ~Output();

    // Creates the file (for Replacing, the new one beside the target). False with Error().
    bool Open();
    Sink& Bytes();
    // The open file, for its date and time; -1 for standard output or before Open.
    int Fd() const;
    // Writes everything out and closes; for Replacing, puts the new file in place. False
    // with Error() when any of it failed; a file being replaced is then unchanged.
    bool Finish();

    Kind GetKind() const { return kind_; }
    const std::string& Name() const { return name_; }
    bool IsFile() const { return kind_ != Kind::Standard; }
    int Error() const { return error_; }

  private:
    Output(Kind kind, std::string name) : kind_(kind), name_(std::move(name)) {}
    bool Fail(int error);
    void DropTemporary();

    Kind kind_;
    std::string name_;       // as given: the path, or "-"
    std::string target_;     // Replacing: the file that is replaced, links resolved
    std::string temporary_;  // Replacing: the new file until it is put in place
    int temporaryFd_ = -1;
    mode_t mode_ = 0;
    uid_t owner_ = 0;
    gid_t group_ = 0;
    std::unique_ptr<FileSink> file_;  // File: written as the window writes
    StringSink memory_;               // Standard and Replacing: written out by Finish
    int error_ = 0;
};

}  // namespace tagloom::cli
