#pragma once
// The one remembered file choice: the last chosen path and its parts, and the mask
// (Name and Ext) the next file dialog offers.

#include <string>
#include <string_view>

namespace tagloom {

struct CurrentFile {
    std::string Dir = "";    // up to and with the last "/"
    std::string Name = "*";  // up to the first dot of the last component, or a mask word
    std::string Ext = ".*";  // that dot and the rest, or a mask such as ".HTM"
    std::string Path = "";   // the full path last chosen

    // The mask the next dialog offers: Name then Ext. Kept at full length: a cut mask or
    // path would name another file.
    std::string Mask() const { return Name + Ext; }
    // Takes a chosen path and splits it at the last "/" (POSIX paths), Name running to
    // the first dot of the last component.
    void SetFromPath(std::string_view path);
};

// What goes in front of a harvested name to form its Target: Name + Ext + "#". Not cut
// here: the Target is cut where it becomes an anchor field.
std::string HarvestPrefix(const CurrentFile& file);

}  // namespace tagloom
