#include "devtools/text_encoding.h"

#include <iconv.h>
#include <strings.h>

#include <cerrno>

namespace tagloom::devtools {

namespace {

// The conversion descriptor of iconv, closed on every path.
class Converter {
  public:
    Converter(const char* to, const char* from) : cd_(::iconv_open(to, from)) {}
    ~Converter() {
        if (Valid()) {
            ::iconv_close(cd_);
        }
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    bool Valid() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
    iconv_t Get() const { return cd_; }

  private:
    iconv_t cd_;
};

// Character set names are ASCII.
bool SameName(const std::string& a, const char* b) {
    return ::strcasecmp(a.c_str(), b) == 0;
}

// A C1 control, U+0080 to U+009F, as UTF-8 gives it.
bool IsC1Control(std::string_view text) {
    return text.size() >= 2 && static_cast<unsigned char>(text[0]) == 0xC2 &&
           static_cast<unsigned char>(text[1]) >= 0x80 &&
           static_cast<unsigned char>(text[1]) <= 0x9F;
}

// The browser's sets are the ones of the web, which follow the Windows code pages where
// the older standards they are named after differ (a backslash, not a yen sign, in
// Shift_JIS, for instance).
std::string SystemName(const std::string& charset) {
    if (SameName(charset, "Shift_JIS")) {
        return "CP932";
    }
    if (SameName(charset, "EUC-KR")) {
        return "CP949";
    }
    return charset;
}

}  // namespace

bool IsUtf8CharacterSet(std::string_view charset) {
    std::string name(charset);
    return SameName(name, "UTF-8") || SameName(name, "utf8");
}

std::optional<std::string> EncodeFromUtf8(std::string_view text, const std::string& charset) {
    Converter converter(SystemName(charset).c_str(), "UTF-8");
    if (!converter.Valid()) {
        return std::nullopt;
    }
    std::string out;
    char buffer[4096];
    char* in = const_cast<char*>(text.data());
    std::size_t inLeft = text.size();
    while (inLeft > 0) {
        char* next = buffer;
        std::size_t outLeft = sizeof buffer;
        std::size_t done = ::iconv(converter.Get(), &in, &inLeft, &next, &outLeft);
        int error = errno;
        out.append(buffer, static_cast<std::size_t>(next - buffer));
        if (done != static_cast<std::size_t>(-1) || error == E2BIG) {
            continue;
        }
        // The browser reads a byte that a single-byte set leaves undefined (five of them
        // in windows-1252) as the C1 control of the same number; the system's tables
        // have no such character, so the byte is put back as it was.
        if (error == EILSEQ && IsC1Control(std::string_view(in, inLeft))) {
            out.push_back(in[1]);
            in += 2;
            inLeft -= 2;
            continue;
        }
        return std::nullopt;
    }
    // Sets with shift states may still owe the bytes that return to the initial state.
    while (true) {
        char* next = buffer;
        std::size_t outLeft = sizeof buffer;
        std::size_t done = ::iconv(converter.Get(), nullptr, nullptr, &next, &outLeft);
        int error = errno;
        out.append(buffer, static_cast<std::size_t>(next - buffer));
        if (done != static_cast<std::size_t>(-1)) {
            break;
        }
        if (error != E2BIG) {
            return std::nullopt;
        }
    }
    return out;
}

}  // namespace tagloom::devtools
