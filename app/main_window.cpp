/*
 * Defines the main window and the About box as static templates and ties the window to the
 * program's state. CreateMainWindow registers the class, then creates the dialog with a procedure
 * that holds a reference to Program. Set-up runs on WM_INITDIALOG, button clicks go to RunCommand
 * by control id, and closing saves the window's place, destroys the window and ends the message
 * loop.
 */
#include "app/main_window.h"

#include "app/command_table.h"
#include "app/panel_texts.h"
#include "app/window_place.h"
#include "app/viewer_icon.h"
#include "tagloom_version.h"
#include "win/api.h"

namespace tagloom {

namespace {

using win::GroupBox;
using win::IconItem;
using win::PushButton;
using win::StaticText;

// Runs once while the main window is made, after its controls exist.
void SetUpMainWindow(Program& program, win::HWND hwnd) {
    // Stored first, because CreateViewerIconWindow receives only the program and would otherwise
    // find no main window in it.
    program.MainWindow = hwnd;
    // Replaces the template's plain caption; version numbers 1, 2 and 3 give "TagloomW 1.2.3".
    win::SetWindowText(hwnd, "TagloomW " + VersionText());
    CreateViewerIconWindow(program);
    DescribeMainWindow(hwnd);
}

}  // namespace

// The numbers are not padded: 1, 2 and 10 give "1.2.10", so these strings do not sort in version
// order.
std::string VersionText() {
    return std::to_string(kVersionMajor) + "." + std::to_string(kVersionMinor) + "." +
           std::to_string(kVersionPatch);
}

// Built on the first call and kept for the whole run, so the returned reference stays valid. It
// names kMainWindowClass, which is why that class has to be registered before a window is made
// from it. Labels that no code needs to find share the id -1; the count and status labels have ids
// of their own because their text is set while the program runs. The status label shortens a long
// path only when drawing it.
const win::DialogTemplate& MainWindowTemplate() {
    static const win::DialogTemplate tmpl{
        "TAGLOOMWINDOW",
        "TagloomW",
        win::WS_POPUP | win::WS_CAPTION | win::WS_SYSMENU | win::WS_MINIMIZEBOX |
            win::WS_MAXIMIZEBOX | win::DS_SETFONT,
        22,
        -45,
        307,
        229,
        "System",
        10,
        kMainWindowClass,
        {
            GroupBox("Anchor file", 3, 4, 41, 40),
            IconItem("IconFile", 6, 17, 16, 16),
            GroupBox("Clipboard", 3, 55, 43, 105),
            GroupBox("Anchor List", 83, 3, 50, 117),
            PushButton(kLoadButtonId, "&Load >", 47, 11, 33, 14),
            PushButton(kSaveButtonId, "< &Save", 47, 28, 34, 14),
            PushButton(kPasteButtonId, "&Paste >", 48, 60, 32, 14),
            PushButton(kExtractButtonId, " Extract >", 48, 76, 32, 14),
            PushButton(kCopyButtonId, "< &Copy", 48, 92, 32, 14),
            PushButton(kSourceButtonId, "< Sou&rce", 48, 137, 32, 14),
            IconItem("IconAnchor", 86, 16, 16, 16),
            StaticText(-1, "Count:", 87, 38, 35, 8),
            StaticText(kCountLabelId, "", 87, 50, 43, 10, win::SS_RIGHT),
            PushButton(kSortButtonId, "S&ort", 94, 65, 29, 14),
            PushButton(kDeleteButtonId, "&Delete", 94, 82, 29, 14),
            GroupBox("Viewer", 83, 125, 51, 35),
            win::BlackFrame(kViewerIconFrameId, "ViewerIcon", 86, 139, 16, 16),
            PushButton(kSetupButtonId, "Set&up", 107, 144, 24, 14),
            GroupBox("Text file", 83, 163, 51, 53),
            IconItem("IconFile", 87, 176, 16, 16),
            PushButton(kViewAnchorsButtonId, " &View >", 136, 8, 30, 14),
            PushButton(kToHtmlButtonId, "To HT&ML >", 135, 29, 51, 14),
            PushButton(kAutoanchorButtonId, "Auto&anchor }", 135, 46, 50, 14),
            PushButton(kAutolinkButtonId, "Auto&link }", 135, 63, 50, 14),
            PushButton(kHeadingsButtonId, "< &Headings", 135, 80, 50, 14),
            PushButton(kAnchorsButtonId, "< A&nchors", 135, 97, 50, 14),
            PushButton(kSwitchToButtonId, "< Switch To&/", 137, 136, 48, 14),
            PushButton(kIndentedButtonId, "&Indented >", 137, 170, 49, 14),
            PushButton(kThesaurusButtonId, "&Thesaurus >", 137, 186, 49, 14),
            PushButton(kIndexButtonId, "I&ndex >", 137, 202, 49, 14),
            IconItem("IconNotepad", 169, 7, 16, 16),
            GroupBox("HTML file", 188, 25, 63, 191),
            IconItem("IconFile", 191, 38, 16, 16),
            PushButton(kAnchorHeadingsButtonId, "Anchor h&eadings", 191, 130, 58, 13),
            StaticText(kStatusLabelId, "", 188, 219, 117, 10, win::SS_LEFT | win::SS_PATHELLIPSIS),
            PushButton(kViewFileButtonId, "Vie&w >", 254, 202, 27, 14),
            IconItem("IconNotepad", 284, 201, 16, 16),
            PushButton(kHelpButtonId, "&Help", 3, 186, 24, 14),
            IconItem("IconHelp", 30, 186, 16, 16),
            PushButton(kAboutButtonId, "About", 3, 202, 24, 14),
            IconItem("IconClipboard", 6, 68, 16, 16),
        },
    };
    return tmpl;
}

// Also built once and kept. The year label starts empty and has its own id so that its text can be
// set after the dialog is made. OK is the default button, so Enter presses it.
const win::DialogTemplate& AboutDialogTemplate() {
    static const win::DialogTemplate tmpl{
        "AboutDialog",
        "About TagloomW",
        win::kModalDialogStyle,
        18,
        20,
        143,
        129,
        "System",
        10,
        "",
        {
            StaticText(-1, "TagloomW", 38, 6, 61, 8, win::SS_CENTER),
            StaticText(-1, "Version of", 38, 16, 44, 8),
            StaticText(kAboutYearId, "", 83, 16, 21, 8),
            IconItem("Icon_1", 11, 11, 16, 16),
            StaticText(-1, "A workbench for people who write HTML pages by hand.", 10, 40, 123, 24,
                       win::SS_CENTER),
            StaticText(-1, "Anchors, links, outlines, indexes and thesaurus pages.", 10, 70, 123,
                       24, win::SS_CENTER),
            PushButton(win::IDOK, "&OK", 63, 112, 24, 14, win::BS_DEFPUSHBUTTON | win::WS_TABSTOP),
        },
    };
    return tmpl;
}

win::HWND CreateMainWindow(Program& program) {
    // Asks only whether the class exists, hence the null result pointer. The class uses DefDlgProc
    // so that messages the procedure below declines still get normal dialog handling.
    if (!win::GetClassInfo(program.Instance, kMainWindowClass, nullptr)) {
        win::RegisterClass({win::DefDlgProc, program.Instance,
                            win::LoadIcon(program.Instance, "ICON_1"), kMainWindowClass});
    }
    // Captures the program by reference, so the Program object must outlive the window. Returning
    // true means the message was handled; false leaves it to the default handling.
    auto proc = [&program](win::HWND hwnd, win::UINT msg, win::WPARAM wParam, win::LPARAM) -> bool {
        switch (msg) {
            case win::WM_INITDIALOG:
                SetUpMainWindow(program, hwnd);
                return true;
            case win::WM_COMMAND:
                // The id alone selects the operation: a click and a WM_COMMAND the
                // program sends itself with no control handle run the same.
                RunCommand(program, win::LOWORD(wParam));
                return true;
            case win::WM_CLOSE:
                // The place is saved while the window still exists; after DestroyWindow there
                // would be no position to read.
                SaveWindowPlace(program);
                win::DestroyWindow(hwnd);  // no question: the anchor list is not saved
                return true;
            case win::WM_DESTROY:
                // Makes the message loop end with exit code 0. It sits here and not under
                // WM_CLOSE, so the loop also ends when the window is destroyed in another way.
                win::PostQuitMessage(0);
                return false;
            default:
                return false;
        }
    };
    // The zero parent makes this a top-level window.
    return win::CreateDialog(program.Instance, MainWindowTemplate(), 0, proc);
}

}  // namespace tagloom
