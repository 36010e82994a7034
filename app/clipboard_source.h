#pragma once
// The byte source over the clipboard's text.

#include "input/byte_source.h"
#include "win/types.h"

namespace tagloom {

// A private copy of the clipboard's CF_TEXT, up to its terminating zero, taken when the
// source is made (the clipboard is opened with `owner` and closed again at once). Not Ok
// from the start when the clipboard cannot be opened or holds no text or an empty one.
class ClipboardSource : public MemorySource {
  public:
    explicit ClipboardSource(win::HWND owner);
};

}  // namespace tagloom
