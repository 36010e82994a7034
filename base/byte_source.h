#pragma once
// Sequential one-byte readers. Readers loop "while Ok: ReadByte and process it"; every
// source that started yields exactly one byte 0 after its last byte and is then ended.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tagloom {

class ByteSource {
public:
    virtual ~ByteSource() = default;
    bool Ok() const { return ok_; }
    virtual unsigned char ReadByte() = 0;
    // The next bytes at once, as ReadByte would give them one by one (the final 0 too):
    // at least one while Ok, and as many as are at hand, so a reader need not pay a call
    // for every byte.
    virtual std::string_view ReadSome();

protected:
    bool ok_ = false;

private:
    char one_ = 0;
};

// The most bytes a file source reads: twice a list of 16,380 anchors with fields of 255
// bytes, so that a device or an endless stream ends soon, whatever it holds.
inline constexpr std::size_t kMaxSourceBytes = std::size_t{16} << 20;

// A file read through a 64 KB buffer, so a list or page costs a few reads, not one for
// every few records. Not Ok from the start when it cannot be opened;
// a read error, or more than kMaxSourceBytes, ends it like the end of the file.
class FileSource : public ByteSource {
public:
    explicit FileSource(const std::string& path);
    // A descriptor that stays the caller's, read from where it stands.
    explicit FileSource(int fd);
    ~FileSource() override;
    FileSource(const FileSource&) = delete;
    FileSource& operator=(const FileSource&) = delete;
    unsigned char ReadByte() override;
    std::string_view ReadSome() override;

    // Why it ended early: more than kMaxSourceBytes, or the errno of a failed read.
    bool TooLarge() const { return tooLarge_; }
    int Error() const { return error_; }

private:
    int fd_ = -1;
    bool owned_ = true;
    bool tooLarge_ = false;
    int error_ = 0;
    std::size_t taken_ = 0;
    std::vector<unsigned char> buffer_ = std::vector<unsigned char>(std::size_t{64} << 10);
    std::size_t pos_ = 0;
    std::size_t len_ = 0;
};

// A private copy of some text. Not Ok from the start when the text is empty. The clipboard
// source is one of these, made from the clipboard's text.
class MemorySource : public ByteSource {
public:
    explicit MemorySource(std::string text);
    unsigned char ReadByte() override;
    std::string_view ReadSome() override;

private:
    std::string text_;
    std::size_t pos_ = 0;
};

}  // namespace tagloom
