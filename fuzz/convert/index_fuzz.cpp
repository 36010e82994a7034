// The first byte is the URL tag, the next two choose the head level count; the rest is the
// index file.
#include <cstddef>
#include <cstdint>
#include <string>

#include "base/sink.h"
#include "convert/index.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) {
        return 0;
    }
    tagloom::IndexOptions options{static_cast<char>(data[0]),
                                  static_cast<std::int16_t>(data[1] | (data[2] << 8))};
    tagloom::DocumentBuffer document{
        std::string(reinterpret_cast<const char*>(data) + 3, size - 3)};
    tagloom::StringSink out;
    tagloom::ConvertIndex(document, options, out);
    return 0;
}
