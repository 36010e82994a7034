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
    FileDialogRequest request{kind, IsWindow(ofn.hwndOwner) ? ofn.hwndOwner : 0, ofn.lpstrTitle,
                              ofn.lpstrFile};
    std::optional<std::string> path = d.Front().ShowFileDialog(request);
    d.LeaveModal();
    if (!path) {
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
    if (HasWildcard(maskExt)) {
        return Glob(maskExt, ext, true);
    }
    return ext.size() >= maskExt.size() && EqualNoCase(ext.substr(0, maskExt.size()), maskExt);
}

DialogEntry ResolveDialogEntry(std::string_view entry, std::string_view mask,
                               std::string_view directory) {
    namespace fs = std::filesystem;
    fs::path path(std::string{entry});
    if (!path.is_absolute()) {
        path = fs::path(std::string{directory}) / path;
    }
    std::string text = path.lexically_normal().string();
    if (text.size() > 1 && text.back() == '/') {
        text.pop_back();
    }
    struct stat st {};
    bool exists = ::stat(text.c_str(), &st) == 0;
    if (exists && S_ISDIR(st.st_mode)) {
        return {DialogEntry::Kind::Directory, text};
    }
    if (HasWildcard(LastComponent(text))) {
        return {DialogEntry::Kind::Mask, text};
    }
    std::string ext = MaskExtension(mask);
    bool typedExt = LastComponent(text).find('.') != std::string_view::npos;
    if (!typedExt && !exists && !ext.empty() && !HasWildcard(ext)) {
        text += "." + LowerAscii(ext);
    }
    return {DialogEntry::Kind::File, text};
}

}  // namespace win
