#include "app/clipboard_source.h"

#include "win/clipboard.h"

namespace tagloom {

namespace {

std::string ClipboardTextCopy(win::HWND owner) {
    win::ClipboardSession clipboard(owner);
    return clipboard.Text().value_or(std::string());
}

}  // namespace

ClipboardSource::ClipboardSource(win::HWND owner) : MemorySource(ClipboardTextCopy(owner)) {}

}  // namespace tagloom
