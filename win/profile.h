#pragma once
// Profile files ("INI" files) by the Windows rules: "[section]" lines and "key=value"
// lines, sections and keys found without regard to letter case, every other line kept
// as it is. A bare file name is looked for in the Windows directory (windows_directory.h).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace win {

// The value of the key in the section, or `defaultValue` when the file, the section or the
// key is missing; at most size - 1 characters, as a buffer of `size` bytes would hold.
// Blanks around the value are dropped, and one pair of quotes around it.
std::string GetPrivateProfileString(std::string_view section, std::string_view key,
                                    std::string_view defaultValue, int size,
                                    std::string_view fileName);

// A profile file read once, for a program that reads many keys at start-up. Only a regular
// file of at most 64 KB is read; anything else reads as a missing file.
class ProfileSnapshot {
public:
    explicit ProfileSnapshot(std::string_view fileName);
    // As GetPrivateProfileString.
    std::string GetString(std::string_view section, std::string_view key,
                          std::string_view defaultValue, int size) const;

private:
    std::vector<std::string> lines_;
};

// Writes key=value into the section, replacing the key's line or adding it (and the
// section) where it belongs; no value removes the key. The file, and the Windows
// directory, are created on the first write; the file is replaced whole (written beside
// it, then renamed), so a failed write leaves it as it was, and a symbolic link stays a
// link to the file it updates. A file that cannot be read whole is never replaced.
// Returns false on failure.
bool WritePrivateProfileString(std::string_view section, std::string_view key,
                               std::optional<std::string_view> value, std::string_view fileName);

}  // namespace win
