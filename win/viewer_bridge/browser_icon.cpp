/*
 * Finds a picture for a browser's program file and hands it back as SVG text. The program's file
 * name is matched against the Exec lines of the desktop entries in the XDG data directories; the
 * matching entry's Icon value, or else the file name itself, is then looked up as a path or in the
 * hicolor theme folders. PNG files are wrapped in an SVG, so callers handle one format. Each
 * lookup that fails yields an empty optional, and the search ends at a built-in globe. Nothing is
 * cached: every call reads the environment and the disk again.
 */
#include "win/viewer_bridge/browser_icon.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "win/text.h"

namespace win {

namespace {

namespace fs = std::filesystem;

// Desktop entries and icons larger than this are not what they claim to be.
constexpr std::uintmax_t kLargestFile = 4u << 20;

// The last resort, drawn here so that it needs no file.
constexpr const char kGlobe[] =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 32 32\">"
    "<circle cx=\"16\" cy=\"16\" r=\"14\" fill=\"#4a90d9\" stroke=\"#1d4f8c\" stroke-width=\"2\"/>"
    "<ellipse cx=\"16\" cy=\"16\" rx=\"6\" ry=\"14\" fill=\"none\" stroke=\"#fff\"/>"
    "<path d=\"M2 16h28M5 9h22M5 23h22\" stroke=\"#fff\" fill=\"none\"/></svg>";

// The result points into the argument, so it must not outlive it. A path that ends in a slash
// gives an empty name.
std::string_view FileNameOf(std::string_view path) {
    std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// The program an Exec value starts: its first word, quotes taken off.
std::string_view ExecProgram(std::string_view exec) {
    exec = Trim(exec);
    if (!exec.empty() && exec.front() == '"') {
        // Inside quotes a blank is part of the path: "/opt/my browser/run" %U gives /opt/my
        // browser/run. Without a closing quote the rest of the value is taken.
        exec.remove_prefix(1);
        return exec.substr(0, exec.find('"'));
    }
    return exec.substr(0, exec.find_first_of(" \t"));
}

std::optional<std::string> ReadSmallFile(const fs::path& path) {
    std::error_code ec;
    // The size is checked before anything is read. A failed file_size returns the largest
    // uintmax_t, so it is refused as well.
    if (!fs::is_regular_file(path, ec) || fs::file_size(path, ec) > kLargestFile || ec) {
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The user's own directory comes first, and the searches stop at their first hit, so it wins over
// the system's. Relative paths are dropped: "/a::b:/c" adds /a and /c.
std::vector<fs::path> DataDirectories() {
    std::vector<fs::path> dirs;
    if (const char* home = std::getenv("XDG_DATA_HOME"); home != nullptr && home[0] == '/') {
        dirs.emplace_back(home);
    } else if (const char* user = std::getenv("HOME"); user != nullptr && user[0] == '/') {
        dirs.push_back(fs::path(user) / ".local/share");
    }
    const char* list = std::getenv("XDG_DATA_DIRS");
    std::string_view rest =
        list != nullptr && list[0] != '\0' ? list : "/usr/local/share:/usr/share";
    while (!rest.empty()) {
        std::size_t colon = rest.find(':');
        std::string_view dir = rest.substr(0, colon);
        if (!dir.empty() && dir.front() == '/') {
            dirs.emplace_back(std::string(dir));
        }
        rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
    }
    return dirs;
}

std::optional<std::string> IconNameFor(const std::string& program,
                                       const std::vector<fs::path>& dirs) {
    for (const fs::path& dir : dirs) {
        std::error_code ec;
        // A missing applications folder sets ec and the loop is skipped; an error midway ends this
        // folder only, and the next one is still searched.
        for (fs::directory_iterator it(dir / "applications", ec), end; !ec && it != end;
             it.increment(ec)) {
            if (it->path().extension() != ".desktop") {
                continue;
            }
            if (std::optional<std::string> entry = ReadSmallFile(it->path())) {
                if (std::optional<std::string> icon = DesktopEntryIcon(*entry, program)) {
                    return icon;
                }
            }
        }
    }
    return std::nullopt;
}

// The bitmap travels inside the SVG as a data URI, scaled to the 48 by 48 view box whatever its
// own size.
std::string WrapBitmap(const std::string& png) {
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" "
           "xmlns:xlink=\"http://www.w3.org/1999/xlink\" viewBox=\"0 0 48 48\">"
           "<image width=\"48\" height=\"48\" xlink:href=\"data:image/png;base64," +
           EncodeBase64(png) + "\"/></svg>";
}

std::optional<std::string> IconPicture(const fs::path& file) {
    std::optional<std::string> bytes = ReadSmallFile(file);
    if (!bytes) {
        return std::nullopt;
    }
    if (file.extension() == ".svg") {
        return bytes;
    }
    // The signature is checked as well as the extension; a file shorter than eight bytes compares
    // unequal.
    if (file.extension() == ".png" && bytes->compare(0, 8, "\x89PNG\r\n\x1a\n") == 0) {
        return WrapBitmap(*bytes);
    }
    return std::nullopt;
}

}  // namespace

// Gives the entry's icon only if its Exec starts the wanted program. Only file names are compared,
// so /usr/bin/chromium matches a plain "chromium".
std::optional<std::string> DesktopEntryIcon(std::string_view entry, std::string_view program) {
    std::string_view wanted = FileNameOf(program);
    if (wanted.empty()) {
        return std::nullopt;
    }
    bool inMainGroup = false;
    std::optional<std::string> icon;
    bool startsIt = false;
    while (!entry.empty()) {
        std::size_t end = entry.find('\n');
        std::string_view line = Trim(entry.substr(0, end));
        entry = end == std::string_view::npos ? std::string_view() : entry.substr(end + 1);
        if (!line.empty() && line.front() == '[') {
            // Other groups, such as a desktop action's, can have an Exec and Icon of their own,
            // which must not replace the main ones.
            inMainGroup = line == "[Desktop Entry]";
            continue;
        }
        if (!inMainGroup) {
            continue;
        }
        std::size_t equals = line.find('=');
        if (equals == std::string_view::npos) {
            continue;
        }
        std::string_view key = Trim(line.substr(0, equals));
        std::string_view value = Trim(line.substr(equals + 1));
        if (key == "Icon" && !value.empty()) {
            icon = std::string(value);
        } else if (key == "Exec") {
            startsIt = FileNameOf(ExecProgram(value)) == wanted;
        }
    }
    // Decided after the last line, since Icon and Exec may come in either order.
    return startsIt ? icon : std::nullopt;
}

std::string BrowserIconImage(const std::string& program) {
    std::vector<fs::path> dirs = DataDirectories();
    std::string name = IconNameFor(program, dirs).value_or(std::string(FileNameOf(program)));
    if (!name.empty() && name.front() == '/') {
        // An absolute icon path is final: if it can't be used, the globe is returned without a
        // theme search.
        return IconPicture(name).value_or(kGlobe);
    }
    // A slash would lead the lookup out of the theme's apps folder.
    if (name.empty() || name.find('/') != std::string::npos) {
        return kGlobe;
    }
    for (const fs::path& dir : dirs) {
        fs::path theme = dir / "icons/hicolor";
        // Order of preference: the vector picture first, then 48x48, which fits the wrapper's view
        // box exactly. All sizes in one data directory are tried before the next directory.
        for (const char* size : {"scalable", "48x48", "64x64", "128x128", "32x32", "256x256"}) {
            fs::path file = theme / size / "apps" / (name + (size[0] == 's' ? ".svg" : ".png"));
            if (std::optional<std::string> picture = IconPicture(file)) {
                return *picture;
            }
        }
    }
    return kGlobe;
}

std::string EncodeBase64(std::string_view bytes) {
    static constexpr char kDigits[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // Every started group of three bytes becomes four characters: 4 bytes give (4 + 2) / 3 * 4 =
    // 8.
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        // The cast to unsigned char keeps bytes from 0x80 up from being sign-extended over the
        // rest of the group.
        std::uint32_t group = static_cast<unsigned char>(bytes[i]) << 16;
        if (i + 1 < bytes.size()) {
            group |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        }
        if (i + 2 < bytes.size()) {
            group |= static_cast<unsigned char>(bytes[i + 2]);
        }
        out += kDigits[(group >> 18) & 63];
        out += kDigits[(group >> 12) & 63];
        // Missing bytes are padded with '=': "M" gives "TQ==" and "Ma" gives "TWE=".
        out += i + 1 < bytes.size() ? kDigits[(group >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? kDigits[group & 63] : '=';
    }
    return out;
}

}  // namespace win
