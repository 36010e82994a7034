/*
 * Moves text between strings and the clipboard's global memory, with the session and block objects
 * closing or freeing what they hold on every return.
 */
#include "win/clipboard.h"

#include <cstring>

namespace win {

std::optional<std::string> ClipboardSession::Text() const {
    if (!open_) {
        return std::nullopt;
    }
    HGLOBAL h = GetClipboardData(CF_TEXT);
    const char* p = GlobalLock(h);
    if (p == nullptr) {
        return std::nullopt;
    }
    // The block's size bounds the search, since a block need not contain a terminating zero.
    std::string text(p, strnlen(p, GlobalSize(h)));
    GlobalUnlock(h);
    return text;
}

PutResult PutClipboardText(HWND owner, std::string_view text) {
    GlobalBlock block(text.size() + 1);
    if (!block.Ok()) {
        return PutResult::NoMemory;
    }
    std::memcpy(block.Data(), text.data(), text.size());
    ClipboardSession clipboard(owner);
    if (!clipboard.IsOpen()) {
        return PutResult::NotOpened;
    }
    EmptyClipboard();
    SetClipboardData(CF_TEXT, block.Release());
    return PutResult::Done;
}

}  // namespace win
