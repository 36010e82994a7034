// Where the thesaurus programs write their lines.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace tagloom {

class ByteSink {
  public:
    virtual ~ByteSink() = default;
    // False once a write has failed; nothing is written after that.
    virtual bool Write(std::string_view bytes) = 0;
};

// Collects the bytes in memory, for tests and fuzzing.
class MemoryByteSink : public ByteSink {
  public:
    bool Write(std::string_view bytes) override {
        Bytes.append(bytes);
        return true;
    }
    std::string Bytes;
};

// Writes to a file descriptor through a buffer. The descriptor belongs to the caller. The
// buffer is written out only by Flush: after a failure nothing more reaches the file, and the
// destructor does not flush, so an output cut short by an error stays as it was.
class FdByteSink : public ByteSink {
  public:
    explicit FdByteSink(int fd) : fd_(fd) {}
    FdByteSink(const FdByteSink&) = delete;
    FdByteSink& operator=(const FdByteSink&) = delete;

    bool Write(std::string_view bytes) override;
    bool Flush();
    // The errno of the first write that failed, or 0.
    int Error() const { return error_; }

  private:
    static constexpr std::size_t kBufferSize = 64 * 1024;

    bool WriteOut(const char* data, std::size_t size);

    int fd_;
    int error_ = 0;
    std::size_t used_ = 0;
    std::unique_ptr<char[]> buffer_ = std::make_unique<char[]>(kBufferSize);
};

}  // namespace tagloom
