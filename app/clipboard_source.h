#pragma once
// The program's two ways to the clipboard: a byte source over its text, and putting a
// text there with the messages that go with it.

#include <string_view>

#include "app/program.h"
#include "base/byte_source.h"
#include "win/types.h"

namespace tagloom {

// A private copy of the clipboard's CF_TEXT, up to its terminating zero, taken when the
// source is made (the clipboard is opened with `owner` and closed again at once). Not Ok
// from the start when the clipboard cannot be opened or holds no text or an empty one.
class ClipboardSource : public MemorySource {
  public:
    explicit ClipboardSource(win::HWND owner);
};

// Empties the clipboard and gives it the text, the main window owning it; false after
// "Insufficient memory" (owned by the main window) or "Could not open clipboard".
bool PutTextOnClipboard(const Program& program, std::string_view text);

}  // namespace tagloom
