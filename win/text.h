#pragma once
// Small text helpers of the layer: letter case aside means ASCII letters only.

#include <string>
#include <string_view>

#include "base/bytes.h"

namespace win {

inline char LowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
}

// The tree's one caseless compare, under the name the layer's callers use.
inline bool EqualNoCase(std::string_view a, std::string_view b) {
    return tagloom::EqualFolded(a, b);
}

inline std::string LowerAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        c = LowerAscii(c);
    }
    return out;
}

// Text as a C string holds up to its first zero byte.
inline std::string_view UpToZero(std::string_view text) {
    return text.substr(0, text.find('\0'));
}

// Without the blanks and tabs at both ends, and a CR left at the end of a line.
inline std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) {
        s.remove_prefix(1);
    }
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) {
        s.remove_suffix(1);
    }
    return s;
}

}  // namespace win
