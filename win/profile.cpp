/*
 * Reads and edits profile files as plain lists of lines, so comments and unknown lines survive a
 * write. Both directions find the section first and then the key within its span. A snapshot keeps
 * the lines it read at construction and does not see later writes, while WritePrivateProfileString
 * reads the file afresh, changes the list and replaces the whole file.
 */
#include "win/profile.h"

#include <sys/stat.h>

#include <filesystem>
#include <vector>

#include "base/replace_file.h"
#include "win/files.h"
#include "win/text.h"
#include "win/windows_directory.h"

namespace win {

namespace {

// Profile files are small; anything larger (or no regular file) is not one.
constexpr std::size_t kMaxProfileFile = 64 * 1024;

// The file's lines without their line ends; false when it cannot be read.
bool ReadLines(const std::string& path, std::vector<std::string>& lines) {
    // A last line without a line end still counts, and a final line end adds no empty line:
    // "a\r\nb" and "a\r\nb\r\n" both give "a" and "b".
    std::string text;
    if (!ReadWholeFile(path, text, kMaxProfileFile)) {
        return false;
    }
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        lines.push_back(std::move(line));
        start = end + 1;
    }
    return true;
}

// The name of a "[section]" line, or nothing for any other line.
std::optional<std::string_view> SectionName(std::string_view line) {
    // Text after the first "]" is ignored: "[ Fonts ] x" names "Fonts". The view returned points
    // into the caller's line, which must outlive it.
    line = Trim(line);
    if (line.size() < 2 || line.front() != '[') {
        return std::nullopt;
    }
    std::size_t close = line.find(']');
    if (close == std::string_view::npos) {
        return std::nullopt;
    }
    return Trim(line.substr(1, close - 1));
}

// The key of a "key=value" line (not a comment), or nothing.
std::optional<std::string_view> KeyName(std::string_view line) {
    std::string_view t = Trim(line);
    if (t.empty() || t.front() == ';' || t.front() == '[') {
        return std::nullopt;
    }
    // The first "=" divides the line, so "a=b=c" has the key "a". A line without one is no key and
    // is passed over.
    std::size_t eq = t.find('=');
    if (eq == std::string_view::npos) {
        return std::nullopt;
    }
    return Trim(t.substr(0, eq));
}

// Where a section's lines are: the header's index and one past its last line.
struct Span {
    // End is exclusive; for a section with no lines it equals Header + 1.
    std::size_t Header = 0, End = 0;
};
// The first section of that name wins; a later one with the same name is not looked at. Lines
// before the first header belong to no section.
std::optional<Span> FindSection(const std::vector<std::string>& lines, std::string_view section) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::optional<std::string_view> name = SectionName(lines[i]);
        if (name && EqualNoCase(*name, Trim(section))) {
            std::size_t end = i + 1;
            while (end < lines.size() && !SectionName(lines[end])) {
                ++end;
            }
            return Span{i, end};
        }
    }
    return std::nullopt;
}

std::optional<std::size_t> FindKey(const std::vector<std::string>& lines, Span span,
                                   std::string_view key) {
    for (std::size_t i = span.Header + 1; i < span.End; ++i) {
        std::optional<std::string_view> name = KeyName(lines[i]);
        if (name && EqualNoCase(*name, Trim(key))) {
            return i;
        }
    }
    return std::nullopt;
}

// Every line gets CR LF, so a file that used bare LF is converted by its first write.
bool WriteLines(const std::string& path, const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += line;
        text += "\r\n";
    }
    return tagloom::ReplaceFile(path, text) == 0;
}

}  // namespace

ProfileSnapshot::ProfileSnapshot(std::string_view fileName) {
    // The result is not needed: a failed read leaves lines_ empty, and each lookup then gives its
    // default.
    ReadLines(ProfileFilePath(fileName), lines_);
}

std::string ProfileSnapshot::GetString(std::string_view section, std::string_view key,
                                       std::string_view defaultValue, int size) const {
    // One byte is set aside for the terminator: size 10 leaves room for 9 characters, and a size
    // of 0 or less gives an empty string.
    std::size_t room = size > 0 ? static_cast<std::size_t>(size - 1) : 0;
    std::string_view fallback = defaultValue;
    while (!fallback.empty() && fallback.back() == ' ') {
        fallback.remove_suffix(1);  // trailing blanks of the default are dropped
    }
    std::optional<Span> span = FindSection(lines_, section);
    std::optional<std::size_t> at = span ? FindKey(lines_, *span, key) : std::nullopt;
    if (!at) {
        return std::string(fallback.substr(0, room));
    }
    std::string_view value = Trim(lines_[*at]);
    // FindKey only accepts lines with "=", so the search cannot fail. Later "=" signs stay in the
    // value: "path=a=b" gives "a=b".
    value = Trim(value.substr(value.find('=') + 1));
    // Trimming came first, so blanks inside the quotes are kept. The size test stops a lone quote
    // from matching itself, and unequal quotes stay part of the value. The cut to size comes last,
    // so removed quotes take no room.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
        value = value.substr(1, value.size() - 2);
    }
    return std::string(value.substr(0, room));
}

std::string GetPrivateProfileString(std::string_view section, std::string_view key,
                                    std::string_view defaultValue, int size,
                                    std::string_view fileName) {
    return ProfileSnapshot(fileName).GetString(section, key, defaultValue, size);
}

bool WritePrivateProfileString(std::string_view section, std::string_view key,
                               std::optional<std::string_view> value, std::string_view fileName) {
    std::string path = ProfileFilePath(fileName);
    std::vector<std::string> lines;
    struct stat st {};
    // A missing file starts as an empty list, which is different from one that exists but cannot
    // be read.
    bool exists = ::stat(path.c_str(), &st) == 0;
    if (exists && !ReadLines(path, lines)) {
        return false;  // never replace a file we could not read whole
    }
    // A line break in the value would start lines of its own: the value ends there.
    std::string_view text = value.value_or("");
    text = text.substr(0, text.find_first_of("\r\n"));
    std::string line = std::string(Trim(key)) + "=" + std::string(text);
    std::optional<Span> span = FindSection(lines, section);
    if (!span) {
        // Removing a key from a missing section succeeds without writing, so it creates no file.
        if (!value) {
            return true;
        }
        // One blank line sets the new section off, unless the file is empty or already ends in a
        // blank line.
        if (!lines.empty() && !Trim(lines.back()).empty()) {
            lines.emplace_back();
        }
        lines.push_back("[" + std::string(Trim(section)) + "]");
        lines.push_back(line);
    } else if (std::optional<std::size_t> at = FindKey(lines, *span, key)) {
        if (value) {
            // The line keeps its place, but its old spacing and quotes go.
            lines[*at] = line;
        } else {
            // The section's header stays even when this was its last key.
            lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(*at));
        }
    } else if (value) {
        // After the section's last line that is not blank.
        std::size_t insert = span->End;
        // With the header at 0, a key at 1, a blank at 2 and the next header at 3, insert goes
        // from 3 to 2, so the new key lands before the blank. The bound keeps it below the header.
        while (insert > span->Header + 1 && Trim(lines[insert - 1]).empty()) {
            --insert;
        }
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(insert), line);
    } else {
        return true;
    }
    if (!exists) {
        std::error_code ec;
        // The error_code form does not throw on a file system error; success is judged by the
        // write that follows.
        std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    }
    return WriteLines(path, lines);
}

}  // namespace win
