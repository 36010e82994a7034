// Reading thesaurus files line by line, and splitting a thesaurus line into its fields.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace tagloom {

// The most characters of a line, a term or a note that are kept.
inline constexpr std::size_t kLineLimit = 255;

// The most bytes read from a file: far more than any thesaurus the programs can hold
// (16,380 entries), so that a device or an endless stream ends as a read error (EFBIG).
inline constexpr std::size_t kMaxInputBytes = std::size_t{64} << 20;

// Reads 8-bit text lines: a CR ends a line and an LF right after it belongs to that line end;
// an LF alone ends a line too, as CR LF would. The first kLineLimit characters of a line are kept and
// the rest is skipped up to its line end. The input ends at its physical end or at the first
// Ctrl-Z, whichever comes first; a last line without a line end is still read.
class LineReader {
  public:
    static constexpr std::size_t kDefaultBufferSize = 64 * 1024;

    // Reads from a file descriptor, which stays open and belongs to the caller, through a
    // buffer of bufferSize bytes (at least 1).
    explicit LineReader(int fd, std::size_t bufferSize = kDefaultBufferSize);
    // Reads from bytes in memory, which must outlive the reader.
    explicit LineReader(std::string_view bytes);

    LineReader(const LineReader&) = delete;
    LineReader& operator=(const LineReader&) = delete;

    // True when no line is left: the physical end is reached or a Ctrl-Z comes next. Also true
    // once a read has failed, so that loops stop; the caller then looks at Error().
    bool AtEnd();

    // Reads the next line into line, without its line end. Returns false, with line empty,
    // when the input is at its end. A read that fails while the line is taken ends the line;
    // the caller must look at Error() after each call.
    bool ReadLine(std::string& line);
    // The same as ReadLine, but line views the reader's own bytes when the whole line and its
    // end lie within them, and spill, where the line is copied, otherwise. line stays valid
    // until the next read.
    bool ReadLine(std::string_view& line, std::string& spill);

    // The errno of the first read that failed, or 0.
    int Error() const { return error_; }

  private:
    // Makes at least one unread byte available; false at the physical end or after a failure.
    bool Fill();
    // Finds the first Ctrl-Z of the bytes at hand once, so that lines are searched for line
    // ends only.
    void FindTextEnd();
    // The first CR or LF from pos_ on before textEnd_, or nullptr: an LF alone ends a line
    // as CR LF would.
    const char* FindLineEnd() const;

    int fd_ = -1;
    std::size_t bufferSize_ = 0;
    const char* data_ = nullptr;
    std::size_t pos_ = 0;
    std::size_t len_ = 0;
    std::size_t textEnd_ = 0;  // the first Ctrl-Z at hand, or len_
    bool ended_ = false;       // physical end or Ctrl-Z reached
    int error_ = 0;
    std::size_t taken_ = 0;  // bytes read from the file so far
    std::unique_ptr<char[]> buffer_;
};

// One relation of a thesaurus file: Term!Relation!Value.
struct ThesaurusLine {
    std::string Term;
    std::string Relation;
    std::string Value;
};

// The field separator of thesaurus lines.
inline constexpr char kFieldSeparator = '!';

// Term is everything before the first "!" (the whole line when there is none), Relation what
// lies between the first and the second "!" (or after the only one), Value everything after
// the second "!", further "!" included. Nothing is trimmed.
ThesaurusLine SplitLine(std::string_view line);

// The same split as views into line, for readers that copy nothing.
struct ThesaurusLineView {
    std::string_view Term;
    std::string_view Relation;
    std::string_view Value;
};
ThesaurusLineView SplitLineView(std::string_view line);

}  // namespace tagloom
