#include "ops/destination.h"

#include "rewrite/anchored_writer.h"

namespace tagloom {

bool FileDestination::Open() {
    sink_.emplace(path_);
    return sink_->Created();
}

bool FileDestination::Finish() {
    return sink_->Close();
}

std::int32_t FileDestination::DateTime() const { return sink_ ? FileDateTime(sink_->Fd()) : 0; }

Outcome WriteTo(Destination& to, const MessageText& cannotCreate, const MessageText& cannotWrite,
                const std::function<void(Sink& out, Outcome& told)>& write) {
    Outcome told;
    if (!to.Open()) {
        told.Tell(cannotCreate, to.Name(), to.Error());
        return told;
    }
    Outcome written;
    write(to.Bytes(), written);
    if (!written.Ok) {
        return written;  // not put in place: a file being replaced keeps what it held
    }
    // The outcome is known only once the last of the buffer is written out and the file
    // closed, so what the writer tells comes after that.
    if (!to.Finish()) {
        told.Tell(cannotWrite, to.Name(), to.Error());
        return told;
    }
    return written;
}

void TellWritten(const Destination& to, const MessageText& text, Outcome& told) {
    if (to.IsFile()) {
        told.Tell(text, to.Name());
    }
}

}  // namespace tagloom
