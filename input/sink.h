#pragma once
// Where writers put their bytes: a file through a 512-byte buffer, or memory.

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace tagloom {

class Sink {
public:
    virtual ~Sink() = default;
    virtual void Write(std::string_view bytes) = 0;
    void Put(char c) { Write(std::string_view(&c, 1)); }
};

class StringSink : public Sink {
public:
    void Write(std::string_view bytes) override { Bytes.append(bytes); }
    std::string Bytes;
};

// A file created anew (replacing one of the same name), written through a 512-byte
// buffer. The first failure (creating, writing or closing) is recorded and later writes
// are dropped, so a command can report it once at the end.
class FileSink : public Sink {
public:
    explicit FileSink(const std::string& path);
    ~FileSink() override;
    FileSink(const FileSink&) = delete;
    FileSink& operator=(const FileSink&) = delete;

    void Write(std::string_view bytes) override;
    // Writes out the buffer and closes the file; true when nothing failed, ever.
    bool Close();

    bool Created() const { return created_; }
    bool Failed() const { return error_ != 0; }
    int Error() const { return error_; }  // errno of the first failure, 0 when none
    // The open file, for asking its date and time; -1 once closed or when not created.
    int Fd() const { return fd_; }

private:
    void Flush();
    void Fail(int error);

    int fd_ = -1;
    bool created_ = false;
    int error_ = 0;
    std::array<char, 512> buffer_{};
    std::size_t len_ = 0;
};

}  // namespace tagloom
