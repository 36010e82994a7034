#pragma once
// The texts that the rewriting commands show, byte for byte.

#include <cstddef>
#include <string_view>

namespace tagloom {

// Caption of the one-line dialog that asks for the text of generated links (both
// AnchorLinkText and LinkText); its prompt is empty.
inline constexpr std::string_view kTextForLinksCaption = "Text for links:";
inline constexpr std::string_view kTextForLinksPrompt = "";
// The longest link text the dialog accepts.
inline constexpr std::size_t kMaxLinkText = 254;

// Captions of the count notices (information icon); the body is the count right-aligned
// in 5.
inline constexpr std::string_view kAnchorsAddedCaption = "Anchors added:";
inline constexpr std::string_view kLinksAddedCaption = "Links added:";
// When the output file could not be created or written, the commands show
// kErrorCreatingFileCaption of the anchor list's messages (stop icon; body: the path).

}  // namespace tagloom
