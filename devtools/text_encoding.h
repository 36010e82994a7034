#pragma once
// Back from the browser's text to the page's own bytes. A browser that decodes a page
// hands its source over as UTF-8 text even when the page is written in another code page;
// encoding it again in the page's character set gives the bytes the browser received.

#include <optional>
#include <string>
#include <string_view>

namespace tagloom::devtools {

// Whether the character set named by the browser is UTF-8, the text as it stands.
bool IsUtf8CharacterSet(std::string_view charset);

// The UTF-8 text in the named character set (the browser's names: "windows-1252",
// "Shift_JIS", "ISO-8859-2"); nothing when the system does not know the set or the
// text holds a character the set lacks.
std::optional<std::string> EncodeFromUtf8(std::string_view text, const std::string& charset);

}  // namespace tagloom::devtools
