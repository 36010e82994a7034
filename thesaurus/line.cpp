#include "thesaurus/line.h"

#include <cerrno>

#include <unistd.h>

namespace tagloom {

namespace {

constexpr char kCarriageReturn = 13;
constexpr char kLineFeed = 10;
constexpr char kEndOfFile = 26;  // Ctrl-Z

}  // namespace

LineReader::LineReader(int fd) : fd_(fd), data_(buffer_) {}

LineReader::LineReader(std::string_view bytes) : data_(bytes.data()), len_(bytes.size()) {}

bool LineReader::Fill() {
    if (pos_ < len_) {
        return true;
    }
    if (ended_ || error_ != 0 || fd_ < 0) {
        ended_ = ended_ || fd_ < 0;
        return false;
    }
    for (;;) {
        ssize_t got = read(fd_, buffer_, kBufferSize);
        if (got > 0) {
            pos_ = 0;
            len_ = static_cast<std::size_t>(got);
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
        char c = data_[pos_];
        if (c == kEndOfFile) {
            // Left in place: the input stays at its end.
            ended_ = true;
            break;
        }
        ++pos_;
        if (c == kCarriageReturn) {
            if (Fill() && data_[pos_] == kLineFeed) {
                ++pos_;
            }
            break;
        }
        if (line.size() < kLineLimit) {
            line.push_back(c);
        }
    }
    return true;
}

ThesaurusLine SplitLine(std::string_view line) {
    ThesaurusLine fields;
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

}  // namespace tagloom
