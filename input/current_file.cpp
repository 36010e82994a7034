/*
 * Splits a chosen path into directory, name and extension, and builds the harvest prefix from the
 * last two.
 */
#include "input/current_file.h"

namespace tagloom {

void CurrentFile::SetFromPath(std::string_view path) {
    std::size_t slash = path.rfind('/');
    std::size_t nameStart = slash == std::string_view::npos ? 0 : slash + 1;
    std::string_view last = path.substr(nameStart);
    std::size_t dot = last.find('.');
    Dir = std::string(path.substr(0, nameStart));
    // With no dot, substr takes the whole component. "a/b.tar.gz" gives "a/", "b" and ".tar.gz".
    Name = std::string(last.substr(0, dot));
    Ext = dot == std::string_view::npos ? std::string() : std::string(last.substr(dot));
    Path = std::string(path);
}

std::string HarvestPrefix(const CurrentFile& file) {
    return file.Name + file.Ext + "#";
}

}  // namespace tagloom
