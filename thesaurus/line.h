// Reading thesaurus files line by line, and splitting a thesaurus line into its fields.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tagloom {

// The most characters of a line, a term or a note that are kept.
inline constexpr std::size_t kLineLimit = 255;

// The most bytes read from a file: far more than any thesaurus the programs can hold
// (16,380 entries), so that a device or an endless stream ends as a read error (EFBIG).
inline constexpr std::size_t kMaxInputBytes = std::size_t{64} << 20;

inline constexpr char kCarriageReturn = 13;
inline constexpr char kLineFeed = 10;

// The first CR or LF from at on before end, or nullptr.
inline const char* FindLineEnd(const char* at, const char* const end) {
#if defined(__SSE2__)
    // Thirty-two bytes at a time: most lines end within the first block, so the loop takes
    // the same turns line after line.
    const __m128i cr = _mm_set1_epi8(kCarriageReturn);
    const __m128i lf = _mm_set1_epi8(kLineFeed);
    auto ends = [&](const char* block) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block));
        return static_cast<unsigned>(
            _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(bytes, cr), _mm_cmpeq_epi8(bytes, lf))));
    };
    for (; end - at >= 32; at += 32) {
        const unsigned found = ends(at) | ends(at + 16) << 16;
        if (found != 0) {
            return at + __builtin_ctz(found);
        }
    }
    if (end - at >= 16) {
        if (const unsigned found = ends(at); found != 0) {
            return at + __builtin_ctz(found);
        }
        at += 16;
    }
#endif
    for (; at != end; ++at) {
        if (*at == kCarriageReturn || *at == kLineFeed) {
            return at;
        }
    }
    return nullptr;
}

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

// The vector instructions that find line ends and separators in blocks of 64 bytes, from none
// to the widest of this processor's kind; each finds the same.
enum class LineScan { Bytes, Sse2, Avx2, Avx512 };
// The widest this processor has.
LineScan WidestLineScan();

// Reads 8-bit text lines: a CR ends a line and an LF right after it belongs to that line end;
// an LF alone ends a line too, as CR LF would. The first kLineLimit characters of a line are kept
// and the rest is skipped up to its line end. The input ends at its physical end or at the first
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
    bool ReadLine(std::string_view& line, std::string& spill) {
        // Bytes at hand before any Ctrl-Z: the input is not at its end. When nothing more is
        // needed from the input to end the line (a line end known whole, or the Ctrl-Z), the
        // line views the bytes in place.
        if (pos_ < textEnd_) {
            const std::size_t end = NextLineEnd();
            if (end < textEnd_) {
                line = LineTo(end);
                return true;
            }
            if (textEnd_ < len_) {
                line = std::string_view(data_ + pos_, std::min(textEnd_ - pos_, kLineLimit));
                pos_ = textEnd_;
                ended_ = true;  // left in place: the input stays at its end
                return true;
            }
        }
        return ReadLineAcross(line, spill);
    }

    // Reads up to most lines at once into lines, as ReadLine would read them one by one; they
    // stay valid until the next read. A line that does not lie whole within the bytes at hand
    // comes alone, in spill, as ReadLine gives it: the caller looks at Error() after each
    // call. 0 when the input is at its end.
    std::size_t ReadLines(std::string_view* lines, std::size_t most, std::string& spill) {
        return ReadMany(
            most, spill,
            [lines](std::size_t index, std::string_view line, std::size_t) { lines[index] = line; },
            [lines](std::size_t index, std::string_view line) { lines[index] = line; });
    }
    // ReadLines with each line split as SplitLineView does.
    std::size_t ReadFieldLines(ThesaurusLineView* lines, std::size_t most, std::string& spill) {
        return ReadMany(
            most, spill,
            [lines, this](std::size_t index, std::string_view line, std::size_t offset) {
                lines[index] = SplitMapped(line, offset);
            },
            [lines](std::size_t index, std::string_view line) {
                lines[index] = SplitLineView(line);
            });
    }

    // The errno of the first read that failed, or 0.
    int Error() const { return error_; }

    // Finds line ends with the given instructions from now on, at most the widest there are:
    // tests check each way against the others.
    void UseScan(LineScan scan) { scan_ = std::min(scan, WidestLineScan()); }

  private:
    // The line ends of a stretch of the bytes at hand, found for many lines at once: the
    // bytes are looked at in blocks of 64, and a line then finds its end without a search.
    static constexpr std::size_t kWindowWords = 1024;
    static constexpr std::size_t kWindowBytes = 64 * kWindowWords;

    // The last byte of the first line end from pos_ on, textEnd_ when none is known whole.
    std::size_t NextLineEnd() {
        std::size_t at = pos_;
        for (;;) {
            // The window may lie past pos_ when an earlier search went on past it.
            if (at >= windowEnd_ || at < windowStart_) {
                if (at >= textEnd_) {
                    return textEnd_;
                }
                MapLineEnds(at);
            }
            const std::size_t offset = at - windowStart_;
            std::size_t word = offset / 64;
            std::uint64_t bits = ends_[word] >> (offset % 64);
            if (bits != 0) {
                return at + static_cast<std::size_t>(__builtin_ctzll(bits));
            }
            const std::size_t words = (windowEnd_ - windowStart_ + 63) / 64;
            while (++word < words) {
                if (ends_[word] != 0) {
                    return windowStart_ + 64 * word +
                           static_cast<std::size_t>(__builtin_ctzll(ends_[word]));
                }
            }
            at = windowEnd_;
        }
    }
    // The line from pos_ to the line end whose last byte is at end, which lies in the window;
    // pos_ moves past it.
    std::string_view LineTo(std::size_t end) {
        const std::size_t offset = end - windowStart_;
        const std::size_t length = end - pos_ - (crLfs_[offset / 64] >> (offset % 64) & 1);
        const std::string_view line(data_ + pos_, std::min(length, kLineLimit));
        pos_ = end + 1;
        return line;
    }
    // Takes up to most lines that end within the window, from pos_ on, which lies in it, and
    // gives each to emit with the offset of its first byte from windowStart_.
    template <class Emit>
    std::size_t MappedLines(std::size_t most, Emit emit) {
        // Copies of the members, which the stores of emit could otherwise change for all the
        // compiler knows.
        const std::uint64_t* const ends = ends_.get();
        const std::uint64_t* const crLfs = crLfs_.get();
        const std::size_t start = windowStart_;
        const char* const window = data_ + start;
        const std::size_t words = (windowEnd_ - start + 63) / 64;
        std::size_t offset = pos_ - start;
        std::size_t count = 0;
        std::size_t word = offset / 64;
        std::uint64_t bits = ends[word] >> (offset % 64) << (offset % 64);
        while (count < most) {
            while (bits == 0) {
                if (++word == words) {
                    pos_ = start + offset;
                    return count;
                }
                bits = ends[word];
            }
            const std::size_t end = 64 * word + static_cast<std::size_t>(__builtin_ctzll(bits));
            bits &= bits - 1;
            const std::size_t length = end - offset - (crLfs[word] >> (end % 64) & 1);
            emit(count++, std::string_view(window + offset, std::min(length, kLineLimit)), offset);
            offset = end + 1;
        }
        pos_ = start + offset;
        return count;
    }
    // line, which starts offset bytes into the window and ends in it, split by the map of its
    // "!" as SplitLineView splits it.
    ThesaurusLineView SplitMapped(std::string_view line, std::size_t offset) const {
        const std::size_t size = line.size();
        const std::size_t first = NextSeparator(offset, offset + size) - offset;
        if (first == size) {
            return {line, {}, {}};
        }
        const std::size_t second = NextSeparator(offset + first + 1, offset + size) - offset;
        return {line.substr(0, first), line.substr(first + 1, second - first - 1),
                second == size ? std::string_view() : line.substr(second + 1)};
    }
    // Reads up to most lines: those that end in the window through MappedLines, the others
    // one by one through take, which gives each as ReadLine would.
    template <class Emit, class Take>
    std::size_t ReadMany(std::size_t most, std::string& spill, Emit emit, Take take) {
        std::size_t count = 0;
        while (count < most && pos_ < textEnd_) {
            if (pos_ >= windowEnd_ || pos_ < windowStart_) {
                MapLineEnds(pos_);
            }
            const std::size_t taken = MappedLines(
                most - count, [&](std::size_t index, std::string_view line, std::size_t offset) {
                    emit(count + index, line, offset);
                });
            if (taken == 0) {
                // The line goes on past the window: on into the next, or past the bytes at
                // hand, where ReadLine takes it.
                if (windowEnd_ == textEnd_) {
                    break;
                }
                const std::size_t end = NextLineEnd();
                if (end >= textEnd_) {
                    break;
                }
                const std::string_view line = LineTo(end);
                take(count++, line);
                continue;
            }
            count += taken;
        }
        if (count == 0 && most > 0) {
            std::string_view line;
            if (ReadLine(line, spill)) {
                take(count++, line);
            }
        }
        return count;
    }
    // The first "!" from offset from on before offset end in the window, or end.
    std::size_t NextSeparator(std::size_t from, std::size_t end) const {
        while (from < end) {
            const std::uint64_t bits = separators_[from / 64] >> (from % 64);
            if (bits != 0) {
                return std::min(end, from + static_cast<std::size_t>(__builtin_ctzll(bits)));
            }
            from += 64 - from % 64;
        }
        return end;
    }
    // Finds the line ends among the bytes from `from` on, as many as a window holds.
    void MapLineEnds(std::size_t from);
    // ReadLine for a line that goes on past the bytes at hand, or at the end of the input.
    bool ReadLineAcross(std::string_view& line, std::string& spill);
    // Makes at least one unread byte available; false at the physical end or after a failure.
    bool Fill();
    // Finds the first Ctrl-Z of the bytes at hand once, so that lines are searched for line
    // ends only.
    void FindTextEnd();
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
    // Bit i of ends_[w] tells whether the byte at windowStart_ + 64 w + i is the last byte of a
    // line end: an LF, or a CR whose next byte is at hand and no LF; the same bit of crLfs_
    // whether it is the LF of a CR LF, and of separators_ whether it is a "!". The window of bytes
    // so mapped ends at windowEnd_, at most textEnd_.
    std::unique_ptr<std::uint64_t[]> ends_;
    std::unique_ptr<std::uint64_t[]> crLfs_;
    std::unique_ptr<std::uint64_t[]> separators_;  // where the "!" are
    std::size_t windowStart_ = 0;
    std::size_t windowEnd_ = 0;
    LineScan scan_ = WidestLineScan();
};

}  // namespace tagloom
