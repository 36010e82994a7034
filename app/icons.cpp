/*
 * Builds the program's pictures by putting constant SVG shapes into one common wrapper, and
 * registers each under the name by which the window class and the dialog templates ask for it.
 */
#include "app/icons.h"

#include <string>

#include "win/api.h"

namespace tagloom {

namespace {

// Shapes are drawn on a grid from 0 to 32 and inherit no fill and a black 1.5 stroke unless they
// set their own: the page outline in kFile sets a white fill, while its fold inherits none. The
// body is inserted unchanged, so it must be well-formed SVG.
std::string Svg(const char* body) {
    return std::string(R"(<svg xmlns="http://www.w3.org/2000/svg" width="32" height="32" )"
                       R"(viewBox="0 0 32 32" fill="none" stroke="black" stroke-width="1.5">)") +
           body + "</svg>";
}

// A page with a folded corner.
const char* kFile = R"(<path d="M7 3h13l6 6v20H7z" fill="white"/><path d="M20 3v6h6"/>)";
// A ship's anchor.
const char* kAnchor = R"(<circle cx="16" cy="6" r="2.5"/><path d="M16 8.5V28M10 13h12"/>)"
                      R"(<path d="M5 19c1 6 6 9 11 9s10-3 11-9M5 19l-2 3M27 19l2 3"/>)";
// A clipboard with a lined sheet.
const char* kClipboard =
    R"(<rect x="6" y="5" width="20" height="25" rx="2" fill="#c8a165"/>)"
    R"(<rect x="9" y="9" width="14" height="18" fill="white"/><rect x="12" y="3" width="8")"
    R"( height="4" fill="silver"/><path d="M11 13h10M11 17h10M11 21h10"/>)";
// A spiral notepad.
const char* kNotepad = R"(<rect x="7" y="6" width="19" height="23" fill="white"/>)"
                       R"(<path d="M10 3v6M14 3v6M18 3v6M22 3v6M10 14h12M10 18h12M10 22h12"/>)";
// Two question marks.
const char* kHelp = R"(<path d="M5 10a4 4 0 1 1 6 3c-2 1-2 2-2 4M9 21v1"/>)"
                    R"(<path d="M19 10a4 4 0 1 1 6 3c-2 1-2 2-2 4M23 21v1"/>)";
// The program: a page with an anchor on it.
const char* kProgram =
    R"(<path d="M5 3h15l6 6v20H5z" fill="#ffffe0"/><circle cx="15" cy="11" r="2"/>)"
    R"(<path d="M15 13v12M11 16h8M9 21c1 3 3 4 6 4s5-1 6-4"/>)";

}  // namespace

void AddProgramIcons(win::HINSTANCE instance) {
    // CreateMainWindow loads this one as the icon of the window class.
    win::AddIconResource(instance, "ICON_1", Svg(kProgram));
    // One picture serves three IconItem entries in the main window's template.
    win::AddIconResource(instance, "IconFile", Svg(kFile));
    win::AddIconResource(instance, "IconAnchor", Svg(kAnchor));
    win::AddIconResource(instance, "IconClipboard", Svg(kClipboard));
    win::AddIconResource(instance, "IconNotepad", Svg(kNotepad));
    win::AddIconResource(instance, "IconHelp", Svg(kHelp));
}

}  // namespace tagloom
