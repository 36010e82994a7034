#pragma once
// Byte classes and the one string cut shared by every scanner and converter.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include <boost/endian/conversion.hpp>

namespace tagloom {

// The eight bytes of `text` from `offset` on as one number that orders as the bytes do: the
// first byte highest, zeros past the end of the text. Sorts compare these instead of bytes.
inline std::uint64_t OrderedWordAt(std::string_view text, std::size_t offset = 0) {
    const std::size_t left = text.size() > offset ? text.size() - offset : 0;
    if (left == 0) {
        return 0;
    }
    if (text.size() >= 8) {
        // One load: the eight bytes from offset on, or the last eight, shifted so that the
        // byte at offset comes first and zeros follow the last.
        const std::size_t from = std::min(offset, text.size() - 8);
        return boost::endian::load_big_u64(
                   reinterpret_cast<const unsigned char*>(text.data() + from))
               << (8 * (offset - from));
    }
    unsigned char bytes[8] = {};
    std::memcpy(bytes, text.data() + offset, left);
    return boost::endian::load_big_u64(bytes);
}

// Copies the bytes of part to at in a few moves of whole words that may overlap: for the
// short fields of a record, a call to copy each would cost more than the copying.
inline void CopyBytes(char* at, std::string_view part) {
    const char* from = part.data();
    const std::size_t size = part.size();
    auto move = [](char* to, const char* bytes, auto word) {
        std::memcpy(&word, bytes, sizeof word);
        std::memcpy(to, &word, sizeof word);
    };
    if (size >= 16) {
        for (std::size_t done = 0; done + 16 < size; done += 16) {
            move(at + done, from + done, std::uint64_t{});
            move(at + done + 8, from + done + 8, std::uint64_t{});
        }
        move(at + size - 16, from + size - 16, std::uint64_t{});
        move(at + size - 8, from + size - 8, std::uint64_t{});
    } else if (size >= 8) {
        move(at, from, std::uint64_t{});
        move(at + size - 8, from + size - 8, std::uint64_t{});
    } else if (size >= 4) {
        move(at, from, std::uint32_t{});
        move(at + size - 4, from + size - 4, std::uint32_t{});
    } else if (size > 0) {
        // One to three bytes: the first, the middle and the last, which may be the same.
        at[0] = from[0];
        at[size / 2] = from[size / 2];
        at[size - 1] = from[size - 1];
    }
}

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
