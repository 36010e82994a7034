#pragma once
// Where writers put their bytes: memory, a descriptor the caller owns, or a file made anew.
// One hierarchy serves the engines, the thesaurus programs and both front ends.

#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "base/replace_file.h"

namespace tagloom {

class Sink {
public:
    virtual ~Sink() = default;
    // False once a write has failed; nothing is written after that.
    virtual bool Write(std::string_view bytes) = 0;
    bool Put(char c) { return Write(std::string_view(&c, 1)); }
    // Whether a write has failed, and the errno of the first failure (0 when none).
    virtual bool Failed() const { return false; }
    virtual int Error() const { return 0; }
    // Room for the next `size` bytes in the sink's own buffer, taken as written: the caller
    // fills all of them before it calls the sink again. A writer of many short lines puts each
    // together there instead of copying it twice. nullptr when the sink has no such room (or
    // the bytes would fill its buffer, or a write has failed): Write them instead.
    virtual char* Room(std::size_t size) { return nullptr; }
};

// Collects the bytes in memory.
class StringSink : public Sink {
public:
    bool Write(std::string_view bytes) override {
        Bytes.append(bytes);
        return true;
    }
    std::string Bytes;
};

// Gathers the short parts a writer puts together into pieces of about `piece` bytes for
// `out`, so that a writer of many short parts costs its sink one call for many of them; a
// part as long as a piece goes straight on. Whatever is left goes on at Flush.
class SinkPieces {
public:
    explicit SinkPieces(Sink& out, std::size_t piece = 4096)
        : out_(out), piece_(piece), bytes_(std::make_unique_for_overwrite<char[]>(2 * piece)) {}
    SinkPieces(const SinkPieces&) = delete;
    SinkPieces& operator=(const SinkPieces&) = delete;

    SinkPieces& Add(std::string_view part) {
        if (used_ + part.size() < piece_) {
            std::memcpy(bytes_.get() + used_, part.data(), part.size());
            used_ += part.size();
            return *this;
        }
        return AddAndHand(part);
    }
    void Flush();

private:
    SinkPieces& AddAndHand(std::string_view part);

    Sink& out_;
    std::size_t piece_;
    std::size_t used_ = 0;
    std::unique_ptr<char[]> bytes_;
};

// Writes to a descriptor through a buffer. The buffer goes out only when full or by Flush:
// after the first failure (its errno is kept) nothing more reaches the descriptor, and the
// destructor does not flush, so an output cut short by an error stays as it was.
class FdSink : public Sink {
public:
    explicit FdSink(int fd, std::size_t bufferSize = 64 * 1024);
    FdSink(const FdSink&) = delete;
    FdSink& operator=(const FdSink&) = delete;

    bool Write(std::string_view bytes) override;
    // Only while the bytes leave room in the buffer: a buffer they fill goes out through Write.
    char* Room(std::size_t size) override {
        if (fd_ < 0 || error_ != 0 || size >= size_ - used_) {
            return nullptr;
        }
        char* at = buffer_.get() + used_;
        used_ += size;
        return at;
    }
    // Writes out the buffer; false when this or any earlier write failed.
    bool Flush();
    // Each full buffer written starts on its way to the disk at once, while the next is filled,
    // for a file that is synced when whole: the sync then has less left to wait for.
    void WriteBackEarly() { writeBackEarly_ = true; }

    bool Failed() const override { return error_ != 0; }
    int Error() const override { return error_; }

protected:
    void Fail(int error);

    int fd_;

private:
    int error_ = 0;
    std::size_t size_;
    std::size_t used_ = 0;
    std::unique_ptr<char[]> buffer_;
    bool writeBackEarly_ = false;
};

// A file made anew, written through a 64 KB buffer into a scratch file that replaces the
// file of that name only at Close, once every byte is on disk (base/replace_file.h). The
// first failure (creating, writing, closing) is recorded and later writes are dropped, so a
// command can report it once at the end; the old file is then as it was.
class FileSink : public FdSink {
public:
    explicit FileSink(const std::string& path);
    // Without Close nothing is put in place: the scratch file goes, the old file stays.
    ~FileSink() override = default;

    // Writes out the buffer and puts the file in place; true when nothing failed, ever.
    bool Close();

    bool Created() const { return created_; }
    // The open file, for asking its date and time; -1 once closed or when not created.
    int Fd() const { return fd_; }

private:
    ReplacingFile file_;
    bool created_ = false;
};

}  // namespace tagloom
