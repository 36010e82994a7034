#pragma once
// The file open and file save dialogs, and the rules every front end applies to what the
// person enters and to which files a mask offers.

#include <optional>
#include <string>
#include <string_view>

#include "win/front_end.h"
#include "win/types.h"

namespace win {

struct OPENFILENAME {
    HWND hwndOwner = 0;
    std::string lpstrTitle;  // "File Open", "File Save As"
    std::string lpstrFile;   // in: the mask offered as the name; out: the chosen path
};
bool GetOpenFileName(OPENFILENAME& ofn);
bool GetSaveFileName(OPENFILENAME& ofn);

// The extension of a mask: what follows the first dot of its last component ("HTM" for
// "*.HTM"); empty when there is none.
std::string MaskExtension(std::string_view mask);

// Whether a mask offers a file name. "*.*" (and "*") offer every file. Otherwise the part
// before the first dot matches with "*" and "?" as wildcards, and the extension matches
// without regard to letter case and also matches longer extensions that begin with it,
// so "*.HTM" offers index.htm, index.html and INDEX.HTM: names are case-sensitive on this
// platform, and ".html" is the common spelling of ".HTM" here.
bool MaskMatches(std::string_view mask, std::string_view fileName);

// Names here tell letter case apart; those the program was made for did not, so a name it
// proposes may differ from the file's in case alone. A path that does not exist, while
// exactly one entry of its folder matches its last component without regard to letter
// case, stands for that entry: its real path is returned. Otherwise `path` as it is.
std::string RealSpelling(std::string_view path);

// What the file-name field shows when a dialog offers `mask` in `directory`: the mask, or
// the real spelling of the one file it names there (RealSpelling).
std::string ProposedName(std::string_view mask, std::string_view directory);

// Whether the dialog may end with `path`: a save dialog asks before it replaces a file
// ("Replace existing file?", the path, Yes and No; No goes back to the dialog).
bool ConfirmChoice(const FileDialogRequest& request, const std::string& path);

// What an entry in the file-name field means.
struct DialogEntry {
    enum class Kind { File, Directory, Mask } What = Kind::File;
    std::string Path;  // absolute, lexically normal, spelled as typed (never lower-cased)
};
// Resolves an entry against the dialog's directory. A directory makes the dialog browse
// there; an entry with wildcards is a new mask. A name typed without an extension gets
// the mask's extension in lower case (unless that has a wildcard or the name as typed is
// an existing file), as the file system here is case-sensitive and lower case is usual.
// A name that does not exist stands for its RealSpelling.
DialogEntry ResolveDialogEntry(std::string_view entry, std::string_view mask,
                               std::string_view directory);

}  // namespace win
