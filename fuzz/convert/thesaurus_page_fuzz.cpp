// The input is a thesaurus line file; the page goes nowhere.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "convert/thesaurus_page.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tagloom::LineReader in(std::string_view(reinterpret_cast<const char*>(data), size));
    tagloom::FileSink out("/dev/null");
    tagloom::ConvertThesaurus(in, out);
    return 0;
}
