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

// A file created anew under its path, as the window writes. With `replaceWhole` the bytes
// go to a new file beside it that takes its place only once written whole, so a file that
// is also the input is read to its end and never lost.
class FileDestination : public Destination {
public:
    explicit FileDestination(std::string path, bool replaceWhole = false);
    ~FileDestination() override;

    bool Open() override;
    Sink& Bytes() override { return *sink_; }
    bool Finish() override;
    const std::string& Name() const override { return path_; }
    int Error() const override;
    std::int32_t DateTime() const override;

private:
    std::string path_;
    bool replaceWhole_;
    std::string target_;     // replaceWhole: the file replaced, links resolved
    std::string temporary_;  // replaceWhole: the new file until it is put in place
    int error_ = 0;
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
