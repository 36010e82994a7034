#pragma once
// Byte classes and the one string cut shared by every scanner and converter.

#include <cstddef>
#include <string>
#include <string_view>

namespace tagloom {

// The longest string the program keeps in its own data (anchor fields, terms, lines).
inline constexpr std::size_t kMaxField = 255;

// A blank is a space or any control character.
inline bool IsBlank(unsigned char c) { return c <= 32; }
inline bool IsControl(unsigned char c) { return c < 32; }
// Tag names compare with only "a" to "z" folded; other bytes stay as they are.
inline unsigned char FoldUpper(unsigned char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - 32) : c;
}

// Equal but for the letter case of "a" to "z", as schemes, hosts and file extensions are.
inline bool EqualFolded(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (FoldUpper(static_cast<unsigned char>(a[i])) !=
            FoldUpper(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

// Text files written here end their lines in LF alone; such an LF reads as CR LF would.
inline bool IsLoneLineFeed(std::string_view text, std::size_t i) {
    return text[i] == '\n' && (i == 0 || text[i - 1] != '\r');
}

// The first `limit` bytes of `text` (all of it when shorter).
inline std::string Cut(std::string_view text, std::size_t limit = kMaxField) {
    return std::string(text.substr(0, limit));
}

// `text` with every blank made "_", same length: turns a text into a name for "#".
inline std::string BlankToUnderscore(std::string_view text) {
    std::string name(text);
    for (char& c : name) {
        if (IsBlank(static_cast<unsigned char>(c))) {
            c = '_';
        }
    }
    return name;
}

}  // namespace tagloom
