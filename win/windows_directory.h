#pragma once
// Where the layer keeps what Windows keeps in its Windows directory: profile files named
// without a directory.

#include <string>
#include <string_view>

namespace win {

// $XDG_CONFIG_HOME/tagloomw/, or ~/.config/tagloomw/ when that is not set; ends in "/".
std::string GetWindowsDirectory();

// A bare file name (no "/") is looked for in the Windows directory; a path is used as is.
std::string ProfileFilePath(std::string_view fileName);

}  // namespace win
