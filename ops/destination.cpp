#include "ops/destination.h"

#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <climits>
#include <cstdlib>

#include "rewrite/anchored_writer.h"

namespace tagloom {

FileDestination::FileDestination(std::string path, bool replaceWhole)
    : path_(std::move(path)), replaceWhole_(replaceWhole) {}

FileDestination::~FileDestination() {
    if (!temporary_.empty()) {
        sink_.reset();
        ::unlink(temporary_.c_str());
    }
}

bool FileDestination::Open() {
    if (!replaceWhole_) {
        sink_.emplace(path_);
        return sink_->Created();
    }
    char resolved[PATH_MAX];
    struct stat st {};
    if (::realpath(path_.c_str(), resolved) == nullptr || ::stat(resolved, &st) != 0) {
        error_ = errno;
        return false;
    }
    target_ = resolved;
    std::string temp = target_ + ".XXXXXX";
    int fd = ::mkstemp(temp.data());
    if (fd < 0) {
        error_ = errno;
        return false;
    }
    ::fchmod(fd, st.st_mode & 07777);  // the new file keeps the old one's permissions
    ::close(fd);
    temporary_ = temp;
    sink_.emplace(temporary_);
    return sink_->Created();
}

bool FileDestination::Finish() {
    if (!sink_->Close()) {
        return false;
    }
    if (!temporary_.empty()) {
        if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
            error_ = errno;
            return false;
        }
        temporary_.clear();
    }
    return true;
}

int FileDestination::Error() const {
    if (error_ != 0) {
        return error_;
    }
    return sink_ ? sink_->Error() : 0;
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
