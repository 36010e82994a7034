#pragma once
// The browser's icon as the desktop shows it: the Icon of the desktop entry that starts
// the browser's program, looked up in the hicolor icon theme.

#include <optional>
#include <string>
#include <string_view>

namespace win {

// The Icon key of a desktop entry's "[Desktop Entry]" group when its Exec key starts a
// program whose file name (the last component) is the one of `program`; nothing else.
std::optional<std::string> DesktopEntryIcon(std::string_view entry, std::string_view program);

// The picture of the icon for the browser's program, as SVG (a bitmap is wrapped in one);
// a plain globe when the system has none for it.
std::string BrowserIconImage(const std::string& program);

std::string EncodeBase64(std::string_view bytes);

}  // namespace win
