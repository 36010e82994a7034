#include "thesaurus/line.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <unistd.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tagloom {

namespace {

constexpr char kCarriageReturn = 13;
constexpr char kLineFeed = 10;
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

const char* LineReader::FindLineEnd() const {
    const char* at = data_ + pos_;
    const char* const end = data_ + textEnd_;
#if defined(__SSE2__)
    // Sixteen bytes at a time: most lines end within the first block.
    const __m128i cr = _mm_set1_epi8(kCarriageReturn);
    const __m128i lf = _mm_set1_epi8(kLineFeed);
    for (; end - at >= 16; at += 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        const int ends = _mm_movemask_epi8(
            _mm_or_si128(_mm_cmpeq_epi8(block, cr), _mm_cmpeq_epi8(block, lf)));
        if (ends != 0) {
            return at + __builtin_ctz(static_cast<unsigned>(ends));
        }
    }
#endif
    for (; at != end; ++at) {
        if (*at == kCarriageReturn || *at == kLineFeed) {
            return at;
        }
    }
    return nullptr;
}

void LineReader::FindTextEnd() {
    const void* stop = len_ > 0 ? std::memchr(data_, kEndOfFile, len_) : nullptr;
    textEnd_ =
        stop != nullptr ? static_cast<std::size_t>(static_cast<const char*>(stop) - data_) : len_;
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
        const char* lineEnd = FindLineEnd();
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

bool LineReader::ReadLine(std::string_view& line, std::string& spill) {
    // Bytes at hand before any Ctrl-Z: the input is not at its end. When nothing more is
    // needed from the input to end the line (an LF, a CR with a byte after it at hand, or the
    // Ctrl-Z), the line views the bytes in place.
    if (pos_ < textEnd_) {
        const char* run = data_ + pos_;
        const char* lineEnd = FindLineEnd();
        if (lineEnd != nullptr) {
            const auto length = static_cast<std::size_t>(lineEnd - run);
            const std::size_t after = pos_ + length + 1;  // past the CR or the LF alone
            if (*lineEnd == kLineFeed || after < len_) {
                line = std::string_view(run, std::min(length, kLineLimit));
                pos_ = after;
                if (*lineEnd == kCarriageReturn && data_[pos_] == kLineFeed) {
                    ++pos_;
                }
                return true;
            }
        } else if (textEnd_ < len_) {
            line = std::string_view(run, std::min(textEnd_ - pos_, kLineLimit));
            pos_ = textEnd_;
            ended_ = true;  // left in place: the input stays at its end
            return true;
        }
    }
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
