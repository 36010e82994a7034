/*
 * Matches the main window's child controls against a fixed table of captions and hands the
 * matching spoken name and description to the window layer. DescribeMainWindow walks the direct
 * children and sorts them by window class and style: a push button is looked up by its own
 * caption, a picture through StoreOf, which goes by position on the screen. Both ways end in
 * TextFor, so the table is the single source of the wording. The controls must exist and stand in
 * their places before the walk, and a control without a matching row is passed over silently.
 */
#include "app/panel_texts.h"

#include <iterator>
#include <string>

#include "win/api.h"
#include "win/text.h"

namespace tagloom {

// Caption is the lookup key and must equal the control's window text to the letter, blanks and
// ampersands included: " &View >" with its leading blank is found, "&View >" is not. A caption
// changed on the window has to be changed here as well, or that control loses its description. The
// first matching row wins, so captions must stay unique.
const ControlText kPanelTexts[] = {
    {"&Load >", "Load an anchor file",
     "Adds every anchor of an anchor file (.ANC) at the end of the anchor list."},
    {"< &Save", "Save the anchor list to a file",
     "Writes the whole anchor list to an anchor file (.ANC), one line per anchor."},
    {"&Paste >", "Paste anchors from the clipboard",
     "Reads the text on the clipboard as anchor exchange text and adds its anchors at the end "
     "of the anchor list."},
    {" Extract >", "Extract anchors from HTML text on the clipboard",
     "Harvests the named anchors of HTML text on the clipboard into the anchor list."},
    {"< &Copy", "Copy the anchor list to the clipboard",
     "Puts the whole anchor list on the clipboard as anchor exchange text, replacing what the "
     "clipboard held."},
    {"< Sou&rce", "Copy the viewer's page source to the clipboard",
     "Has the viewer copy the source of the page it shows to the clipboard."},
    {"S&ort", "Sort the anchor list",
     "Sorts the anchor list by text and target and removes anchors that are equal in both."},
    {"&Delete", "Empty the anchor list", "Removes every anchor of the anchor list at once."},
    {"Set&up", "Viewer settings",
     "Opens the dialog Viewer, whose settings are kept in the settings file."},
    {" &View >", "View the anchor list in Notepad",
     "Shows the anchor list as exchange text in Notepad, and the transfer button brings the "
     "edited text back."},
    {"To HT&ML >", "Write the anchor list as an HTML list",
     "Writes the anchor list to an HTML file as an unordered list with one link per anchor."},
    {"Auto&anchor }", "Put named anchors at the anchors' texts",
     "Writes a copy of an HTML file in which every place where an anchor's text occurs is "
     "marked with a named anchor."},
    {"Auto&link }", "Put links after the anchors' texts",
     "Writes a copy of an HTML file in which a link to an anchor's target follows every place "
     "where that anchor's text is read."},
    {"< &Headings", "Collect the headings of an HTML file",
     "Adds an anchor to the anchor list for every heading of an HTML file up to a level you "
     "give."},
    {"< A&nchors", "Collect the named anchors of an HTML file",
     "Adds an anchor to the anchor list for every named anchor of an HTML file."},
    {"< Switch To&/", "Show the current file in the viewer",
     "Shows the file last chosen, the path at the bottom of the window, in the viewer."},
    {"&Indented >", "Convert an indented outline",
     "Converts a plain-text outline into an HTML file of headings and nested lists."},
    {"&Thesaurus >", "Convert a thesaurus file",
     "Converts a file of thesaurus lines into an HTML page in which every term has an anchored "
     "heading."},
    {"I&ndex >", "Convert an index file",
     "Converts an index file into an HTML file of headings, nested lists and links."},
    {"Anchor h&eadings", "Put named anchors at the headings",
     "Writes a copy of an HTML file in which every heading carries a named anchor."},
    {"Vie&w >", "View the current file in Notepad",
     "Opens the file last chosen, the path at the bottom of the window, in Notepad."},
    {"&Help", "Help", "Opens the help document in Write."},
    {"About", "About TagloomW", "Shows the program's name and year."},
    // The stores, and what the icons outside the boxes mark.
    {"Anchor file", "Anchor file", "The anchor file: a file holding an anchor list as text (.ANC)."},
    {"Clipboard", "Clipboard", "The clipboard, shared with your other programs."},
    {"Anchor List", "Anchor list", "The anchor list: the anchors in memory, counted below."},
    {"Viewer", "Viewer", "The viewer: the web browser that shows the current file."},
    {"Text file", "Text file",
     "The text file: a plain-text source, an outline, an index or a thesaurus file."},
    {"HTML file", "HTML file", "The HTML file: the file last chosen, shown at the bottom."},
    {"IconNotepad", "Notepad", "Notepad, the text editor the buttons beside it open."},
    {"IconHelp", "Help document", "The help document, which Help shows in Write."},
};
// Counted here because the header declares the array without a bound, so other source files cannot
// take its size themselves.
const std::size_t kPanelTextCount = std::size(kPanelTexts);

namespace {

// The result points into the table, which lasts for the whole run, so callers may keep it; null
// means no row has this caption.
const ControlText* TextFor(std::string_view caption) {
    for (const ControlText& t : kPanelTexts) {
        if (t.Caption == caption) {
            return &t;
        }
    }
    return nullptr;
}

// Shared edges count as inside, so a rectangle lies inside itself. Both rectangles must use the
// same coordinates; the callers' come from GetWindowRect and are screen positions.
bool Inside(const win::RECT& inner, const win::RECT& outer) {
    return inner.left >= outer.left && inner.right <= outer.right && inner.top >= outer.top &&
           inner.bottom <= outer.bottom;
}

// Group boxes and push buttons share the class BUTTON, so the style has to tell them apart. The
// type is a number in the low style bits and not a set of flags, hence the mask and the comparison
// for equality; testing single bits would confuse types that have bits in common.
bool IsGroupBox(win::HWND c) {
    return win::EqualNoCase(win::GetClassName(c), "BUTTON") &&
           (win::GetWindowLong(c, win::GWL_STYLE) & win::BS_TYPEMASK) == win::BS_GROUPBOX;
}

// The store a picture stands for: the box around it, or what the icon itself marks.
const ControlText* StoreOf(win::HWND mainWindow, win::HWND picture) {
    win::RECT r;
    win::GetWindowRect(picture, &r);
    // The first enclosing box in sibling order decides. If its caption has no row, the result is
    // null and the picture's own text is not tried.
    for (win::HWND c = win::GetWindow(mainWindow, win::GW_CHILD); c != 0;
         c = win::GetWindow(c, win::GW_HWNDNEXT)) {
        win::RECT box;
        if (IsGroupBox(c) && win::GetWindowRect(c, &box) && Inside(r, box)) {
            return TextFor(win::GetWindowText(c));
        }
    }
    // In no box: the picture's own window text is the key, such as "IconNotepad" or "IconHelp".
    return TextFor(win::GetWindowText(picture));
}

}  // namespace

void DescribeMainWindow(win::HWND mainWindow) {
    for (win::HWND c = win::GetWindow(mainWindow, win::GW_CHILD); c != 0;
         c = win::GetWindow(c, win::GW_HWNDNEXT)) {
        const ControlText* text = nullptr;
        std::string cls = win::GetClassName(c);
        // Only meaningful for the class STATIC, where the low bits hold the kind of static
        // control; for other classes the value is computed but not read.
        std::uint32_t type = win::GetWindowLong(c, win::GWL_STYLE) & win::SS_TYPEMASK;
        // Group boxes fail this test and, being neither STATIC nor EDIT, go on to StoreOf. There a
        // box encloses itself, so it receives the row of its own caption unless a box earlier in
        // the order encloses it too. Static controls that are neither icon nor black frame, and
        // edit boxes, keep a null text.
        if (win::EqualNoCase(cls, "BUTTON") && !IsGroupBox(c)) {
            text = TextFor(win::GetWindowText(c));
        } else if (win::EqualNoCase(cls, "STATIC") ? type == win::SS_ICON ||
                                                         type == win::SS_BLACKFRAME
                                                   : !win::EqualNoCase(cls, "EDIT")) {
            text = StoreOf(mainWindow, c);  // a picture: an icon, or the viewer's
        }
        if (text != nullptr) {
            win::SetWindowDescription(c, text->Name, text->Description);
        }
    }
}

}  // namespace tagloom
