#pragma once
// The anchor exchange text: one line per anchor, "Target","Text" and CR LF, nothing
// escaped. Anchor files hold it as it is; on the clipboard a zero byte follows it.

#include <cstddef>
#include <string>
#include <string_view>

#include "anchors/anchor_list.h"
#include "anchors/append_tally.h"
#include "base/byte_source.h"
#include "base/sink.h"

namespace tagloom {

// The longest clipboard text, its zero byte included.
inline constexpr std::size_t kMaxClipboardText = 65535;

// Every anchor as `open`, Target, `middle`, Text, `close`, in list order: the one shape
// of the exchange text and of the list page. A missing field writes nothing.
void WriteFramedAnchors(const AnchorList& list, Sink& sink, std::string_view open,
                        std::string_view middle, std::string_view close);

// Every anchor as one record, in list order. An empty list writes nothing.
void WriteAnchorText(const AnchorList& list, Sink& sink);

// The size of the clipboard text of `list`, zero byte included:
// 1 + for every anchor the length of Target + the length of Text + 7.
std::size_t ClipboardTextLength(const AnchorList& list);
inline bool FitsOnClipboard(const AnchorList& list) {
    return ClipboardTextLength(list) <= kMaxClipboardText;
}
// The clipboard text of `list`: the records followed by one zero byte, so its size() is
// ClipboardTextLength(list).
std::string ClipboardText(const AnchorList& list);

// Reads `source` while it is Ok and appends every record it recognises to `list`, which
// is not cleared first. Accepts hand-edited text: unquoted fields, blanks before a field,
// extra fields. A double quote only flips quoting and is never kept; every control byte
// (line break, TAB, the source's final zero) ends a record that has a field.
AppendTally ParseAnchorText(ByteSource& source, AnchorList& list);

}  // namespace tagloom
