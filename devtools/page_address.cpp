#include "devtools/page_address.h"

#include <cstdint>

namespace tagloom::devtools {

namespace {

bool IsAsciiLetter(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool IsAsciiDigit(unsigned char c) {
    return c >= '0' && c <= '9';
}

bool IsUnreserved(unsigned char c) {
    return IsAsciiLetter(c) || IsAsciiDigit(c) || c == '-' || c == '.' || c == '_' || c == '~';
}

void AppendEscaped(std::string& out, unsigned char c) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    out.push_back('%');
    out.push_back(kHex[c >> 4]);
    out.push_back(kHex[c & 0x0F]);
}

// Length of the well-formed UTF-8 sequence at the start of `text`, 0 when there is none.
std::size_t Utf8SequenceLength(std::string_view text) {
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    // Reads the first byte unconditionally, so `text` must not be empty.
    unsigned char lead = byte(0);
    std::size_t length = 0;
    std::uint32_t min = 0;
    std::uint32_t code = 0;
    if (lead < 0x80) {
        return 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, min = 0x80, code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, min = 0x800, code = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, min = 0x10000, code = lead & 0x07;
    } else {
        return 0;
    }
    if (text.size() < length) {
        return 0;
    }
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) {
            return 0;
        }
        code = (code << 6) | (byte(i) & 0x3F);
    }
    bool surrogate = code >= 0xD800 && code <= 0xDFFF;
    // The lead and continuation bits can still spell a forbidden value: E0 80 80 gives 0, below
    // the minimum of 0x800, and ED A0 80 gives the surrogate 0xD800. E2 82 AC gives 0x20AC and
    // passes with length 3.
    return code < min || code > 0x10FFFF || surrogate ? 0 : length;
}

}  // namespace

// Looks at syntax only: "localhost:8080" passes, while "1a:b" fails on its first character and "a
// b:c" on the blank.
bool HasUrlScheme(std::string_view address) {
    if (address.empty() || !IsAsciiLetter(static_cast<unsigned char>(address[0]))) {
        return false;
    }
    for (std::size_t i = 1; i < address.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(address[i]);
        if (c == ':') {
            return true;
        }
        if (!IsAsciiLetter(c) && !IsAsciiDigit(c) && c != '+' && c != '-' && c != '.') {
            return false;
        }
    }
    return false;
}

std::string PageAddressToUrl(std::string_view address) {
    std::string url;
    if (!address.empty() && address[0] == '/') {
        url = "file://";
        for (char ch : address) {
            unsigned char c = static_cast<unsigned char>(ch);
            if (IsUnreserved(c) || c == '/') {
                url.push_back(ch);
            } else {
                AppendEscaped(url, c);
            }
        }
        return url;
    }
    while (!address.empty()) {
        std::size_t length = Utf8SequenceLength(address);
        // Only one byte is escaped before trying again, so a stray byte does not swallow valid
        // text after it: E9 followed by "a" becomes "%E9a".
        if (length == 0) {
            AppendEscaped(url, static_cast<unsigned char>(address[0]));
            length = 1;
        } else {
            url.append(address.substr(0, length));
        }
        address.remove_prefix(length);
    }
    return url;
}

}  // namespace tagloom::devtools
