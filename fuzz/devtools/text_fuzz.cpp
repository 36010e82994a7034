// Texts of any bytes through the bridge's converters: addresses (the URL sent must be
// UTF-8, which is all the pipe carries), base64 and page text encoded in a character set.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "devtools/message.h"
#include "devtools/page_address.h"
#include "devtools/text_encoding.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string url = tagloom::devtools::PageAddressToUrl(text);
    // A dump that had to replace bytes would change the address: it must not be needed.
    tagloom::devtools::Json json = url;
    if (json.dump(-1, ' ', false, tagloom::devtools::Json::error_handler_t::ignore) !=
        json.dump(-1, ' ', false, tagloom::devtools::Json::error_handler_t::replace)) {
        std::abort();
    }
    (void)tagloom::devtools::DecodeBase64(text);
    static const char* const kSets[] = {"windows-1252", "Shift_JIS", "ISO-2022-JP",   "EUC-KR",
                                        "UTF-16LE",     "KOI8-R",    "x-user-defined"};
    if (size > 0) {
        (void)tagloom::devtools::EncodeFromUtf8(text.substr(1), kSets[data[0] % std::size(kSets)]);
    }
    return 0;
}
