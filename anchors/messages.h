#pragma once
// Captions, masks and limits of the commands that save, load, copy, paste and publish the
// anchor list. Bodies are empty unless noted.

#include <cstddef>
#include <string>
#include <string_view>

namespace tagloom {

// "< &Save" and "&Load >" offer anchor files.
inline constexpr std::string_view kAnchorFileExt = ".ANC";
// "To HT&ML >" offers every page; the mask stays after a cancel.
inline constexpr std::string_view kListPageName = "*";
inline constexpr std::string_view kListPageExt = ".HTM";

// Body: the path. Stop icon, no owner. Shared by "< &Save" and "To HT&ML >".
inline constexpr std::string_view kErrorCreatingFileCaption = "Error in creating file:";
// Body: the path. Information icon, no owner.
inline constexpr std::string_view kAnchorsSavedCaption = "Anchors saved in file:";
inline constexpr std::string_view kHtmlFileCreatedCaption = "HTML file created:";

// Stop icon, owned by the main window.
inline constexpr std::string_view kInsufficientMemoryCaption = "Insufficient memory";
// Stop icon, no owner.
inline constexpr std::string_view kCouldNotOpenClipboardCaption = "Could not open clipboard";
// Information icon, owned by the main window.
inline constexpr std::string_view kAnchorsCopiedCaption = "Anchors copied";
// The list's clipboard text would pass kMaxClipboardText: nothing is copied and the
// clipboard keeps what it held. Stop icon, owned by the main window.
inline constexpr std::string_view kClipboardTooLongCaption = "Anchor list too long for clipboard";

// "S&ort": empty body, information icon, no owner.
inline constexpr std::string_view kAnchorListSortedCaption = "Anchor list sorted";
// Body: the list's whole count (CountText). Information icon, no owner.
inline constexpr std::string_view kAnchorsExtractedCaption = "Anchors extracted";
// A command met the list's limit and some anchors were not added. Body: the list's count
// (CountText). Stop icon, no owner. Shown once per command.
inline constexpr std::string_view kAnchorListFullCaption =
    "Anchor list full; no more anchors were added:";

// Counts in messages: decimal, right-aligned in 5 characters.
inline std::string CountText(std::size_t count) {
    std::string digits = std::to_string(count);
    if (digits.size() < 5) {
        digits.insert(0, 5 - digits.size(), ' ');
    }
    return digits;
}

}  // namespace tagloom
