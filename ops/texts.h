#pragma once
// Every text that the operations show, byte for byte, with its rules: which icon and which
// window owns the box. The window shows each as a message box (caption, body) and tagloom
// as one line on standard error; the engines below know none of them.

#include <cstddef>
#include <string>
#include <string_view>

namespace tagloom {

enum class Icon { Information, Stop };
// Most boxes have no owner window; Main where the message belongs to the main window.
enum class Owner { None, Main };

struct MessageText {
    std::string_view Caption;
    Icon Kind = Icon::Information;
    Owner OwnedBy = Owner::None;
};

// One message of an operation: its text, the detail (a path, a count, an entered text) or
// nothing, and the system's error behind a failure (tagloom adds its reason).
struct Message {
    MessageText Text;
    std::string Body;
    int Error = 0;
};

// Counts in messages: decimal, right-aligned in 5 characters.
inline std::string CountText(std::size_t count) {
    std::string digits = std::to_string(count);
    if (digits.size() < 5) {
        digits.insert(0, 5 - digits.size(), ' ');
    }
    return digits;
}

// Loading a document whole. Body: the path.
inline constexpr MessageText kCouldNotOpenFileCaption{"Could not open file:", Icon::Stop};
inline constexpr MessageText kFileTooLargeCaption{"File too large to process:", Icon::Stop};
inline constexpr MessageText kNoMemoryForFileCaption{"Insufficient memory to process file:",
                                                     Icon::Stop};

// The anchor list in and out. Body: the path, unless noted.
// "< &Save", "To HT&ML >" and the rewriting commands, when the output cannot be made.
inline constexpr MessageText kErrorCreatingFileCaption{"Error in creating file:", Icon::Stop};
inline constexpr MessageText kAnchorsSavedCaption{"Anchors saved in file:"};
inline constexpr MessageText kHtmlFileCreatedCaption{"HTML file created:"};
// Empty body.
inline constexpr MessageText kInsufficientMemoryCaption{"Insufficient memory", Icon::Stop,
                                                        Owner::Main};
inline constexpr MessageText kCouldNotOpenClipboardCaption{"Could not open clipboard",
                                                           Icon::Stop};
inline constexpr MessageText kAnchorsCopiedCaption{"Anchors copied", Icon::Information,
                                                   Owner::Main};
// The list's clipboard text would pass kMaxClipboardText: nothing is copied and the
// clipboard keeps what it held. Empty body.
inline constexpr MessageText kClipboardTooLongCaption{"Anchor list too long for clipboard",
                                                      Icon::Stop, Owner::Main};
// "S&ort": empty body.
inline constexpr MessageText kAnchorListSortedCaption{"Anchor list sorted"};
// Body: the list's whole count (CountText).
inline constexpr MessageText kAnchorsExtractedCaption{"Anchors extracted"};
// An operation met the list's limit and some anchors were not added. Body: the list's count
// (CountText). Shown once per command.
inline constexpr MessageText kAnchorListFullCaption{
    "Anchor list full; no more anchors were added:", Icon::Stop};

// The heading levels entry was refused. Body: the entered text.
inline constexpr MessageText kBadHeadingLevelsCaption{"Not a permitted number of header levels:",
                                                      Icon::Stop, Owner::Main};

// The rewriting commands' counts. Body: the count (CountText).
inline constexpr MessageText kAnchorsAddedCaption{"Anchors added:"};
inline constexpr MessageText kLinksAddedCaption{"Links added:"};

// Outline and index conversions. Body: the path.
inline constexpr MessageText kFileConverted{"File converted"};
// Creating or writing the output failed.
inline constexpr MessageText kCouldNotCreateFile{"Could not create file", Icon::Stop};

// Thesaurus pages. Body: the path.
inline constexpr MessageText kCouldNotOpenInputFile{"Could not open input file:", Icon::Stop};
inline constexpr MessageText kCouldNotOpenOutputFile{"Could not open output file:", Icon::Stop};
// A read or write failing once both files are open ends the command, not the program.
inline constexpr MessageText kInputReadFailed{"Error 100 reading input file:", Icon::Stop};
inline constexpr MessageText kOutputWriteFailed{"Error 101 writing output file:", Icon::Stop};

// What the dialogs of the operations offer and accept.

// "< &Save" and "&Load >" offer anchor files.
inline constexpr std::string_view kAnchorFileExt = ".ANC";
// "To HT&ML >" offers every page; the mask stays after a cancel.
inline constexpr std::string_view kListPageName = "*";
inline constexpr std::string_view kListPageExt = ".HTM";
// "< &Headings" offers pages.
inline constexpr std::string_view kHeadingsExt = ".HTM";

// The level dialog: its title, its proposed entry and its one-character field. The prompt
// is empty.
inline constexpr std::string_view kHeadingLevelsTitle = "Number of header levels:";
inline constexpr std::string_view kHeadingLevelsProposed = "1";
inline constexpr int kHeadingLevelsLength = 1;

// Caption of the one-line dialog that asks for the text of generated links (both
// AnchorLinkText and LinkText); its prompt is empty.
inline constexpr std::string_view kTextForLinksCaption = "Text for links:";
inline constexpr std::string_view kTextForLinksPrompt = "";
// The longest link text the dialog accepts.
inline constexpr std::size_t kMaxLinkText = 254;

// The link texts at start-up: AnchorLinkText (anchoring) and LinkText (auto-link, outlines).
inline constexpr std::string_view kStartUpAnchorLinkText = "*";
inline constexpr std::string_view kStartUpLinkText = "";

}  // namespace tagloom
