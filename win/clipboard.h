#pragma once
// RAII over the clipboard and global memory, so every path closes what it opened.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "win/api.h"

namespace win {

// Holds the clipboard open for as long as it lives (if it could open it).
class ClipboardSession {
  public:
    explicit ClipboardSession(HWND owner) : open_(OpenClipboard(owner)) {}
    ~ClipboardSession() {
        if (open_) {
            CloseClipboard();
        }
    }
    ClipboardSession(const ClipboardSession&) = delete;
    ClipboardSession& operator=(const ClipboardSession&) = delete;
    bool IsOpen() const { return open_; }
    // The CF_TEXT text up to its terminating zero; nothing when the clipboard holds none.
    std::optional<std::string> Text() const;

  private:
    bool open_;
};

// A global memory block that is freed unless it is handed over (to the clipboard).
class GlobalBlock {
  public:
    explicit GlobalBlock(std::size_t bytes) : block_(GlobalAlloc(GHND | GMEM_DDESHARE, bytes)) {}
    ~GlobalBlock() {
        if (block_ != 0) {
            GlobalFree(block_);
        }
    }
    GlobalBlock(const GlobalBlock&) = delete;
    GlobalBlock& operator=(const GlobalBlock&) = delete;
    bool Ok() const { return block_ != 0; }
    char* Data() const { return GlobalLock(block_); }
    std::size_t Size() const { return GlobalSize(block_); }
    HGLOBAL Release() {
        HGLOBAL b = block_;
        block_ = 0;
        return b;
    }

  private:
    HGLOBAL block_;
};

// Empties the clipboard and gives it the text (with its terminating zero) as CF_TEXT.
enum class PutResult { Done, NoMemory, NotOpened };
PutResult PutClipboardText(HWND owner, std::string_view text);

}  // namespace win
