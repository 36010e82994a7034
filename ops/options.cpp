/*
 * Converts the option values to and from what their dialog fields hold.
 */
#include "ops/options.h"

#include <limits>

namespace tagloom {

std::int16_t HeadLevelsFromField(std::uint32_t entered) {
    constexpr std::uint32_t kMost = std::numeric_limits<std::int16_t>::max();
    // An entry of 70000 is held as 32767; the cast alone would wrap it to 4464.
    return static_cast<std::int16_t>(entered > kMost ? kMost : entered);
}

std::string HeadLevelsFieldText(std::int16_t headLevels) {
    // Unsigned, so -1 would show as 65535.
    return std::to_string(static_cast<std::uint16_t>(headLevels));
}

char UrlTagFromField(std::string_view field) {
    return field.empty() ? '\0' : field.front();
}

std::string UrlTagFieldText(char urlTag) {
    return urlTag == '\0' ? std::string() : std::string(1, urlTag);
}

}  // namespace tagloom
