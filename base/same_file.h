#pragma once

#include <string>

namespace tagloom {

// True when `path` names an existing file that is the very file open as `fd`, under
// whatever name or link. An empty path (standard output) is never the same file.
bool IsSameFile(int fd, const std::string& path);

}  // namespace tagloom
