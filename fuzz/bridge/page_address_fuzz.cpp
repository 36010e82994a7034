// Addresses and base64 texts of any bytes: the URL sent must be UTF-8 JSON can carry.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "win/viewer_bridge/devtools_message.h"
#include "win/viewer_bridge/page_address.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string url = win::PageAddressToUrl(text);
    // A dump that had to replace bytes would change the address: it must not be needed.
    win::Json json = url;
    if (json.dump(-1, ' ', false, win::Json::error_handler_t::ignore) !=
        json.dump(-1, ' ', false, win::Json::error_handler_t::replace)) {
        std::abort();
    }
    (void)win::DecodeBase64(text);
    return 0;
}
