#pragma once
// Inputs read whole or as they arrive, and outputs that tell whether every byte reached its
// place. A name "-" is standard input or output.

#include <cstddef>
#include <limits>
#include <memory>
#include <optional>
#include <string>

#include "base/byte_source.h"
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

// An input opened for reading: the file `name`, or standard input for "-" (which stays open).
// A directory is not opened.
class InputFile {
  public:
    explicit InputFile(const std::string& name);
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    bool Opened() const { return fd_ >= 0; }
    int Fd() const { return fd_; }
    int Error() const { return error_; }  // errno when not opened

  private:
    int fd_ = -1;
    bool owned_ = false;
    int error_ = 0;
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

// An input read as its bytes arrive, never held whole: the file `name`, or standard input
// for "-", ending after at most kMaxSourceBytes. Status() then tells why it ended.
class StreamSource {
  public:
    explicit StreamSource(const std::string& name) : file_(name), bytes_(file_.Fd()) {}
    ByteSource& Bytes() { return bytes_; }
    // Read once the whole input has been read; TooLarge past the bound.
    ReadStatus Status() const;
    int Error() const { return file_.Opened() ? bytes_.Error() : file_.Error(); }

  private:
    InputFile file_;
    FileSource bytes_;
};

// Captions for an input that cannot be opened or read; empty: "cannot read NAME".
struct ReadCaptions {
    std::string_view CannotOpen;
    std::string_view ReadFailed;
};

// Tells an input that was not read whole in the window's words; true when it was.
bool TellRead(ReadStatus status, int error, const std::string& name, Report& report,
              ReadCaptions captions = {});

// ReadInput, telling what went wrong in the window's words. Nothing when it failed.
std::optional<std::string> ReadInputTold(
    const std::string& name, Report& report,
    std::size_t limit = std::numeric_limits<std::size_t>::max(), ReadCaptions captions = {});

// The last component of a path: the name and extension of the file.
std::string FileNameOf(const std::string& path);

// Where a result goes, as it is written: standard output, or a file that takes the place of
// the one of that name only once Finish has written it whole (base/replace_file.h), so a file
// being replaced keeps its old content on every failure.
class Output {
  public:
    static Output ToStandard() { return Output(std::string(kStandardStream)); }
    static Output ToFile(const std::string& path) { return Output(path); }

    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;

    // Creates the file (the scratch file beside its target). False with Error().
    bool Open();
    FdSink& Bytes();
    // The open file, for its date and time; -1 for standard output or before Open.
    int Fd() const;
    // Writes out what is buffered; a file is put in place. False with Error() when any of it
    // failed; a file being replaced is then unchanged.
    bool Finish();

    const std::string& Name() const { return name_; }
    bool IsFile() const { return name_ != kStandardStream; }
    int Error() const { return error_; }

  private:
    explicit Output(std::string name) : name_(std::move(name)) {}

    std::string name_;  // as given: the path, or "-"
    std::optional<FileSink> file_;
    std::optional<FdSink> standard_;
    int error_ = 0;
};

}  // namespace tagloom::cli
