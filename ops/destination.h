#pragma once
// Where an operation writes its result. The window writes to the file chosen in its dialog;
// tagloom also to standard output or in place of its input.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "base/sink.h"
#include "ops/outcome.h"

namespace tagloom {

class Destination {
public:
    virtual ~Destination() = default;
    // Creates the output; false with Error() when it cannot be made.
    virtual bool Open() = 0;
    virtual Sink& Bytes() = 0;
    // Writes everything out and puts it in place; false with Error() when any of it failed.
    virtual bool Finish() = 0;
    // The name messages give it.
    virtual const std::string& Name() const = 0;
    virtual int Error() const = 0;
    // The date and time that the generated names of a run come from; after Open.
    virtual std::int32_t DateTime() const = 0;
    // False for standard output, which no notice names.
    virtual bool IsFile() const { return true; }
};

// A file made anew under its path, as the window writes. The bytes go to a scratch file
// beside it that takes its place only once written whole (base/replace_file.h), so a failure
// leaves what was there, and a file that is also the input is read to its end first.
class FileDestination : public Destination {
public:
    explicit FileDestination(std::string path) : path_(std::move(path)) {}

    bool Open() override;
    Sink& Bytes() override { return *sink_; }
    bool Finish() override;
    const std::string& Name() const override { return path_; }
    int Error() const override { return sink_ ? sink_->Error() : 0; }
    std::int32_t DateTime() const override;

private:
    std::string path_;
    std::optional<FileSink> sink_;
};

// Opens `to`, has `write` fill it and finishes it. A destination that cannot be made is told
// with `cannotCreate`, a write that failed with `cannotWrite`, each with its name and error;
// then what `write` told.
Outcome WriteTo(Destination& to, const MessageText& cannotCreate, const MessageText& cannotWrite,
                const std::function<void(Sink& out, Outcome& told)>& write);

// The notice that names the file written; nothing for standard output.
void TellWritten(const Destination& to, const MessageText& text, Outcome& told);

}  // namespace tagloom
