// The first two bytes choose the head level count; the rest is the outline.
#include <cstddef>
#include <cstdint>
#include <string>

#include "base/sink.h"
#include "convert/outline.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) {
        return 0;
    }
    auto headLevels = static_cast<std::int16_t>(data[0] | (data[1] << 8));
    tagloom::DocumentBuffer document{
        std::string(reinterpret_cast<const char*>(data) + 2, size - 2)};
    tagloom::StringSink out;
    tagloom::ConvertIndentedOutline(document, headLevels, out);
    return 0;
}
