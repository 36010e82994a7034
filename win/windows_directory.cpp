/*
 * Derives a per-user directory from the environment afresh on each call and puts bare file names
 * under it, without touching the disk.
 */
#include "win/windows_directory.h"

#include <cstdlib>

namespace win {

std::string GetWindowsDirectory() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    std::string base;
    if (config != nullptr && config[0] == '/') {
        base = config;
    } else {
        // An unset or relative XDG_CONFIG_HOME is ignored, as the base-directory rules say.
        const char* home = std::getenv("HOME");
        // With HOME unset this gives "/.config", still an absolute path.
        base = std::string(home != nullptr ? home : "") + "/.config";
    }
    // "/cfg" gains a slash; "/cfg/" stays as it is.
    if (base.empty() || base.back() != '/') {
        base += '/';
    }
    return base + "tagloomw/";
}

std::string ProfileFilePath(std::string_view fileName) {
    // One slash anywhere is enough, so "./a.ini" stays relative to the working directory.
    if (fileName.find('/') != std::string_view::npos) {
        return std::string(fileName);
    }
    return GetWindowsDirectory() + std::string(fileName);
}

}  // namespace win
