// Desktop entries of any bytes: the icon found for a program, and base64 that decodes back
// to what was encoded.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "win/viewer_bridge/browser_icon.h"
#include "devtools/message.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::size_t split = text.find('\0');
    std::string_view program = split == std::string_view::npos ? "chromium" : text.substr(0, split);
    std::string_view entry = split == std::string_view::npos ? text : text.substr(split + 1);
    (void)win::DesktopEntryIcon(entry, program);
    if (tagloom::devtools::DecodeBase64(win::EncodeBase64(text)) != text) {
        std::abort();
    }
    return 0;
}
