#include "thesaurus/line.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <unistd.h>

namespace tagloom {

namespace {

constexpr char kEndOfFile = 26;  // Ctrl-Z

}  // namespace

LineReader::LineReader(int fd, std::size_t bufferSize)
    : fd_(fd),
      bufferSize_(bufferSize > 0 ? bufferSize : 1),
      buffer_(std::make_unique<char[]>(bufferSize_)) {
    data_ = buffer_.get();
}

LineReader::LineReader(std::string_view bytes) : data_(bytes.data()), len_(bytes.size()) {
    FindTextEnd();
}

void LineReader::FindTextEnd() {
    const void* stop = len_ > 0 ? std::memchr(data_, kEndOfFile, len_) : nullptr;
    textEnd_ =
        stop != nullptr ? static_cast<std::size_t>(static_cast<const char*>(stop) - data_) : len_;
}

void LineReader::MapLineEnds(std::size_t from) {
    if (!ends_) {
        ends_ = std::make_unique_for_overwrite<std::uint64_t[]>(kWindowWords);
        crLfs_ = std::make_unique_for_overwrite<std::uint64_t[]>(kWindowWords);
        separators_ = std::make_unique_for_overwrite<std::uint64_t[]>(kWindowWords);
    }
    windowStart_ = from;
    windowEnd_ = std::min(textEnd_, from + kWindowBytes);
    const std::size_t size = windowEnd_ - from;
    // Whether the byte before the block is a CR: a CR LF may straddle two blocks. The byte
    // before the window belongs to an earlier line; at the start of the bytes there is none.
    std::uint64_t crBefore = from > 0 && data_[from - 1] == kCarriageReturn;
    for (std::size_t word = 0; word * 64 < size; ++word) {
        const char* block = data_ + from + 64 * word;
        const std::size_t count = std::min<std::size_t>(64, size - 64 * word);
        std::uint64_t crs = 0;
        std::uint64_t lfs = 0;
        std::uint64_t bangs = 0;
#if defined(__SSE2__)
        if (count == 64) {
            const __m128i cr = _mm_set1_epi8(kCarriageReturn);
            const __m128i lf = _mm_set1_epi8(kLineFeed);
            const __m128i bang = _mm_set1_epi8(kFieldSeparator);
            auto mask = [](__m128i bytes, __m128i byte) {
                return std::uint64_t{
                    static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, byte)))};
            };
            for (int part = 0; part < 4; ++part) {
                const __m128i bytes =
                    _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 16 * part));
                crs |= mask(bytes, cr) << (16 * part);
                lfs |= mask(bytes, lf) << (16 * part);
                bangs |= mask(bytes, bang) << (16 * part);
            }
        } else
#endif
        {
            for (std::size_t i = 0; i < count; ++i) {
                crs |= std::uint64_t{block[i] == kCarriageReturn} << i;
                lfs |= std::uint64_t{block[i] == kLineFeed} << i;
                bangs |= std::uint64_t{block[i] == kFieldSeparator} << i;
            }
        }
        separators_[word] = bangs;
        // Whether the byte after each is an LF; the one after the block may lie past the
        // window. A CR as the last byte at hand stays unmarked: an LF may follow it.
        const std::size_t next = from + 64 * word + count;
        std::uint64_t lfAfter = lfs >> 1;
        if (next < len_) {
            lfAfter |= std::uint64_t{data_[next] == kLineFeed} << (count - 1);
        } else {
            crs &= ~(std::uint64_t{1} << (count - 1));
        }
        ends_[word] = lfs | (crs & ~lfAfter);
        crLfs_[word] = lfs & (crs << 1 | crBefore);
        crBefore = crs >> 63;
    }
}

bool LineReader::Fill() {
    if (pos_ < len_) {
        return true;
    }
    if (ended_ || error_ != 0 || fd_ < 0) {
        ended_ = ended_ || fd_ < 0;
        return false;
    }
    for (;;) {
        // One byte past the most tells a file of exactly that size from a longer one.
        ssize_t got = read(fd_, buffer_.get(), std::min(bufferSize_, kMaxInputBytes + 1 - taken_));
        if (got > 0) {
            taken_ += static_cast<std::size_t>(got);
            if (taken_ > kMaxInputBytes) {
                error_ = EFBIG;
                return false;
            }
            pos_ = 0;
            len_ = static_cast<std::size_t>(got);
            FindTextEnd();
            windowStart_ = 0;
            windowEnd_ = 0;
            return true;
        }
        if (got == 0) {
            ended_ = true;
            return false;
        }
        if (errno != EINTR) {
            error_ = errno;
            return false;
        }
    }
}

bool LineReader::AtEnd() {
    if (!Fill()) {
        return true;
    }
    if (data_[pos_] == kEndOfFile) {
        ended_ = true;
        return true;
    }
    return ended_;
}

bool LineReader::ReadLine(std::string& line) {
    line.clear();
    if (AtEnd()) {
        return false;
    }
    while (Fill()) {
        // Take the run of ordinary characters up to a line end at once.
        const char* run = data_ + pos_;
        const std::size_t available = textEnd_ - pos_;
        const char* lineEnd = FindLineEnd(run, data_ + textEnd_);
        const std::size_t length =
            lineEnd != nullptr ? static_cast<std::size_t>(lineEnd - run) : available;
        if (line.size() < kLineLimit) {
            line.append(run, length < kLineLimit - line.size() ? length : kLineLimit - line.size());
        }
        pos_ += length;
        if (pos_ == len_) {
            continue;
        }
        if (pos_ == textEnd_) {
            // Left in place: the input stays at its end.
            ended_ = true;
            break;
        }
        ++pos_;  // the CR or the LF alone
        if (*lineEnd == kCarriageReturn && Fill() && data_[pos_] == kLineFeed) {
            ++pos_;
        }
        break;
    }
    return true;
}

bool LineReader::ReadLineAcross(std::string_view& line, std::string& spill) {
    if (AtEnd()) {
        line = {};
        spill.clear();
        return false;
    }
    ReadLine(spill);
    line = spill;
    return true;
}

ThesaurusLineView SplitLineView(std::string_view line) {
    ThesaurusLineView fields;
    std::size_t first = line.find(kFieldSeparator);
    if (first == std::string_view::npos) {
        fields.Term = line;
        return fields;
    }
    fields.Term = line.substr(0, first);
    std::string_view rest = line.substr(first + 1);
    std::size_t second = rest.find(kFieldSeparator);
    if (second == std::string_view::npos) {
        fields.Relation = rest;
        return fields;
    }
    fields.Relation = rest.substr(0, second);
    fields.Value = rest.substr(second + 1);
    return fields;
}

ThesaurusLine SplitLine(std::string_view line) {
    ThesaurusLineView fields = SplitLineView(line);
    return {std::string(fields.Term), std::string(fields.Relation), std::string(fields.Value)};
}

}  // namespace tagloom
