#pragma once
// The control ids of the main window (and of the About dialog it opens): the template,
// the command table, the commands that write to a label and the tests all name a
// control by these, never by its number.

namespace tagloom {

// Buttons of the main window, each the id of its command.
inline constexpr int kAnchorsButtonId = 101;         // "< A&nchors"
inline constexpr int kSaveButtonId = 102;            // "< &Save"
inline constexpr int kLoadButtonId = 103;            // "&Load >"
inline constexpr int kAutolinkButtonId = 104;        // "Auto&link }"
inline constexpr int kAutoanchorButtonId = 105;      // "Auto&anchor }"
inline constexpr int kCopyButtonId = 106;            // "< &Copy"
inline constexpr int kViewAnchorsButtonId = 107;     // " &View >"
inline constexpr int kHelpButtonId = 108;            // "&Help"
inline constexpr int kViewFileButtonId = 109;        // "Vie&w >"
inline constexpr int kIndentedButtonId = 110;        // "&Indented >"
inline constexpr int kPasteButtonId = 113;           // "&Paste >"
inline constexpr int kHeadingsButtonId = 115;        // "< &Headings"
inline constexpr int kSwitchToButtonId = 116;        // "< Switch To&/"
inline constexpr int kAnchorHeadingsButtonId = 117;  // "Anchor h&eadings"
inline constexpr int kIndexButtonId = 118;           // "I&ndex >"
inline constexpr int kAboutButtonId = 120;           // "About"
inline constexpr int kThesaurusButtonId = 121;       // "&Thesaurus >"
inline constexpr int kToHtmlButtonId = 123;          // "To HT&ML >"
inline constexpr int kSortButtonId = 124;            // "S&ort"
inline constexpr int kExtractButtonId = 126;         // " Extract >"
inline constexpr int kSourceButtonId = 127;          // "< Sou&rce"
inline constexpr int kSetupButtonId = 128;           // "Set&up"
inline constexpr int kDeleteButtonId = 129;          // "&Delete"

// The controls of the main window that commands write to.
inline constexpr int kCountLabelId = 111;       // the number of anchors in the list
inline constexpr int kStatusLabelId = 112;      // the path of the current file
inline constexpr int kViewerIconFrameId = 119;  // where the browser's icon is shown

// The About dialog's version year.
inline constexpr int kAboutYearId = 122;

}  // namespace tagloom
