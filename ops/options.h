#pragma once
// What the option dialogs of the outline and index conversions show and take, and what
// tagloom's --head-levels and --url-tag hold by the same rules.

#include <cstdint>
#include <string>
#include <string_view>

namespace tagloom {

// The Head levels field is read as an unsigned number (0 when it holds none). The count is
// signed 16-bit: larger entries are held as 32767, which already makes every level a
// heading, so the count never turns negative. 0 to 32767 stay as entered.
std::int16_t HeadLevelsFromField(std::uint32_t entered);
// The count as the field shows it: an unsigned decimal number.
std::string HeadLevelsFieldText(std::int16_t headLevels);

// The URL tag is the first character of its field, 0 when the field is empty.
char UrlTagFromField(std::string_view field);
// One character, or an empty text for the tag 0.
std::string UrlTagFieldText(char urlTag);

}  // namespace tagloom
