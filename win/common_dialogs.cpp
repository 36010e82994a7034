/*
 * Runs the open and save dialogs through the desktop's front end and holds the rules for masks and
 * entered names. A dialog run passes the caller's title and mask to the front end and writes back
 * a path only if one was chosen. ResolveDialogEntry sorts an entry into directory, mask or file by
 * consulting the disk, as RealSpelling and ConfirmChoice do, while mask matching works on strings
 * alone.
 */
#include "win/common_dialogs.h"

#include <sys/stat.h>

#include <filesystem>

#include "win/api.h"
#include "win/desktop.h"
#include "win/text.h"

namespace win {

namespace {

bool HasWildcard(std::string_view s) {
    return s.find_first_of("*?") != std::string_view::npos;
}

std::string_view LastComponent(std::string_view path) {
    std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// Glob with "*" and "?"; caseless compares ASCII letters without regard to case.
bool Glob(std::string_view pattern, std::string_view text, bool caseless) {
    // On a mismatch the latest star takes one more character, counted by mark, and matching
    // resumes just after it. For "a*c" and "abcc" the star first takes "b", then "bc" once the
    // pattern runs out before the text, and the last c matches.
    std::size_t p = 0, t = 0, star = std::string_view::npos, mark = 0;
    auto same = [&](char a, char b) { return caseless ? LowerAscii(a) == LowerAscii(b) : a == b; };
    while (t < text.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || same(pattern[p], text[t]))) {
            ++p;
            ++t;
        } else if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            mark = t;
        } else if (star != std::string_view::npos) {
            p = star + 1;
            t = ++mark;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') {
        ++p;
    }
    return p == pattern.size();
}

bool RunFileDialog(FileDialogKind kind, OPENFILENAME& ofn) {
    Desktop& d = Desktop::Current();
    d.EnterModal();
    // An owner that is no longer a window is passed as 0.
    FileDialogRequest request{kind, IsWindow(ofn.hwndOwner) ? ofn.hwndOwner : 0, ofn.lpstrTitle,
                              ofn.lpstrFile};
    std::optional<std::string> path = d.Front().ShowFileDialog(request);
    d.LeaveModal();
    if (!path) {
        // Without a choice, lpstrFile keeps the mask the caller put there.
        return false;
    }
    ofn.lpstrFile = *path;
    return true;
}

}  // namespace

bool GetOpenFileName(OPENFILENAME& ofn) {
    return RunFileDialog(FileDialogKind::Open, ofn);
}
bool GetSaveFileName(OPENFILENAME& ofn) {
    return RunFileDialog(FileDialogKind::Save, ofn);
}

std::string MaskExtension(std::string_view mask) {
    std::string_view last = LastComponent(mask);
    std::size_t dot = last.find('.');
    return dot == std::string_view::npos ? std::string() : std::string(last.substr(dot + 1));
}

bool MaskMatches(std::string_view mask, std::string_view fileName) {
    mask = LastComponent(mask);
    if (mask == "*.*" || mask == "*") {
        return true;
    }
    std::size_t dot = mask.find('.');
    std::string_view maskName = mask.substr(0, dot);
    std::string_view maskExt = dot == std::string_view::npos ? "" : mask.substr(dot + 1);
    std::size_t fdot = fileName.find('.');
    std::string_view name = fileName.substr(0, fdot);
    std::string_view ext = fdot == std::string_view::npos ? "" : fileName.substr(fdot + 1);
    if (!Glob(maskName, name, false)) {
        return false;
    }
    // With a wildcard the whole extension must match: "HT?" offers page.htm but not page.html.
    if (HasWildcard(maskExt)) {
        return Glob(maskExt, ext, true);
    }
    // An empty mask extension is a prefix of every extension, so "read*" also offers readme.txt.
    return ext.size() >= maskExt.size() && EqualNoCase(ext.substr(0, maskExt.size()), maskExt);
}

std::string RealSpelling(std::string_view path) {
    namespace fs = std::filesystem;
    std::string text(path);
    std::error_code error;
    std::size_t slash = text.rfind('/');
    // symlink_status does not follow links, so a dangling link counts as present and keeps its
    // name. Any error other than absence also returns the path unchanged.
    if (slash == std::string::npos || fs::symlink_status(text, error).type() !=
                                          fs::file_type::not_found) {
        return text;
    }
    std::string_view name = std::string_view(text).substr(slash + 1);
    std::string folder = slash == 0 ? "/" : text.substr(0, slash);
    std::string found;
    int matches = 0;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        std::string entryName = it->path().filename().string();
        if (EqualNoCase(entryName, name)) {
            found = entryName;
            ++matches;
        }
    }
    // With both Index.htm and INDEX.HTM present, index.htm is ambiguous and stays as typed.
    return matches == 1 ? text.substr(0, slash + 1) + found : text;
}

std::string ProposedName(std::string_view mask, std::string_view directory) {
    std::string_view last = LastComponent(mask);
    if (last.empty() || HasWildcard(last)) {
        return std::string(mask);
    }
    std::string path = mask.starts_with('/') ? std::string(mask)
                                             : std::string(directory) + "/" + std::string(mask);
    std::string real = RealSpelling(path);
    // The directory served only for the lookup; the mask's own folder part is kept as offered.
    return std::string(mask.substr(0, mask.size() - last.size())) +
           std::string(LastComponent(real));
}

bool ConfirmChoice(const FileDialogRequest& request, const std::string& path) {
    struct stat st {};
    // Only a regular file is replaced; a device such as /dev/null is written to.
    if (request.Kind != FileDialogKind::Save || ::stat(path.c_str(), &st) != 0 ||
        !S_ISREG(st.st_mode)) {
        return true;
    }
    return MessageBox(request.Owner, path, "Replace existing file?",
                      MB_YESNO | MB_ICONQUESTION) == IDYES;
}

DialogEntry ResolveDialogEntry(std::string_view entry, std::string_view mask,
                               std::string_view directory) {
    namespace fs = std::filesystem;
    fs::path path(std::string{entry});
    if (!path.is_absolute()) {
        path = fs::path(std::string{directory}) / path;
    }
    std::string text = path.lexically_normal().string();
    // Normalizing keeps a trailing slash, which would leave the last component empty; the root
    // keeps its slash.
    if (text.size() > 1 && text.back() == '/') {
        text.pop_back();
    }
    if (!HasWildcard(LastComponent(text))) {
        text = RealSpelling(text);
    }
    struct stat st {};
    bool exists = ::stat(text.c_str(), &st) == 0;
    // Tested before wildcards, so an existing directory with "*" in its name is browsed, not taken
    // as a mask.
    if (exists && S_ISDIR(st.st_mode)) {
        return {DialogEntry::Kind::Directory, text};
    }
    if (HasWildcard(LastComponent(text))) {
        return {DialogEntry::Kind::Mask, text};
    }
    std::string ext = MaskExtension(mask);
    bool typedExt = LastComponent(text).find('.') != std::string_view::npos;
    // With "*.TXT", a new "notes" becomes "notes.txt"; with "*.*" the extension is "*" and nothing
    // is added.
    if (!typedExt && !exists && !ext.empty() && !HasWildcard(ext)) {
        text = RealSpelling(text + "." + LowerAscii(ext));
    }
    return {DialogEntry::Kind::File, text};
}

}  // namespace win
