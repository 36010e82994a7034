#include "thesaurus/line.h"

#include <algorithm>
#include <cerrno>
#include <algorithm>
#include <cstring>

#include <unistd.h>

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

std::size_t LineReader::Next(char c, std::size_t& known) {
    if (known == kUnknown || known < pos_) {
        const void* at = pos_ < textEnd_ ? std::memchr(data_ + pos_, c, textEnd_ - pos_) : nullptr;
        known = at != nullptr ? static_cast<std::size_t>(static_cast<const char*>(at) - data_)
                              : textEnd_;
    }
    return known;
}

const char* LineReader::FindLineEnd() {
    std::size_t end = std::min(Next(kCarriageReturn, nextCr_), Next(kLineFeed, nextLf_));
    return end < textEnd_ ? data_ + end : nullptr;
}

void LineReader::FindTextEnd() {
    nextCr_ = kUnknown;
    nextLf_ = kUnknown;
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
    if (AtEnd()) {
        line = {};
        spill.clear();
        return false;
    }
    const char* run = data_ + pos_;
    const std::size_t available = textEnd_ - pos_;
    const char* lineEnd = FindLineEnd();
    const std::size_t length = lineEnd != nullptr ? static_cast<std::size_t>(lineEnd - run) : available;
    // An LF, a CR with a byte after it at hand, or the Ctrl-Z: nothing more is needed from the
    // input to end the line, so the bytes viewed stay in place.
    bool crLast = lineEnd != nullptr && *lineEnd == kCarriageReturn && pos_ + length + 1 == len_;
    if (lineEnd != nullptr ? !crLast : textEnd_ < len_) {
        line = std::string_view(run, length < kLineLimit ? length : kLineLimit);
        pos_ += length;
        if (lineEnd == nullptr) {
            ended_ = true;  // left in place: the input stays at its end
        } else {
            ++pos_;  // the CR or the LF alone
            if (*lineEnd == kCarriageReturn && data_[pos_] == kLineFeed) {
                ++pos_;
            }
        }
        return true;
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
