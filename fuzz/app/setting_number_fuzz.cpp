// The conversion of a setting's text to a number, held to a reference built on
// std::from_chars: blanks, a sign, "$", then digits of the base and nothing else, in the
// signed 32-bit range, or 0.
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "app/viewer_settings.h"

namespace {

std::int32_t Reference(std::string_view text) {
    while (!text.empty() && static_cast<unsigned char>(text.front()) <= 32) {
        text.remove_prefix(1);
    }
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    int base = 10;
    if (!text.empty() && text.front() == '$') {
        base = 16;
        text.remove_prefix(1);
    }
    // from_chars takes no sign of its own here: a second sign is not a digit.
    if (text.empty() || text.front() == '-' || text.front() == '+') {
        return 0;
    }
    std::uint64_t magnitude = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude, base);
    if (error != std::errc() || end != text.data() + text.size()) {
        return 0;
    }
    if (magnitude > (std::uint64_t{1} << 32)) {
        return 0;
    }
    std::int64_t value = static_cast<std::int64_t>(magnitude);
    value = negative ? -value : value;
    if (value < INT32_MIN || value > INT32_MAX) {
        return 0;
    }
    return static_cast<std::int32_t>(value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::int32_t value = tagloom::SettingNumber(text);
    if (value != Reference(text)) {
        std::abort();
    }
    if (tagloom::SettingNumber(" " + std::string(text)) != value) {
        std::abort();  // leading blanks never count
    }
    return 0;
}
