// Scans any page for headings; the first byte picks the level. Every anchor found has a
// text of 1 to 255 bytes without control bytes, and the target the prefix and that text
// with blanks made "_", cut at 255.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "base/byte_source.h"
#include "base/bytes.h"
#include "input/headings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tagloom;
    if (size == 0) {
        return 0;
    }
    int levels = data[0] % 10;
    const std::string prefix = "index.htm#";
    AnchorList list;
    MemorySource source(std::string(reinterpret_cast<const char*>(data + 1), size - 1));
    AppendTally tally = HarvestHeadings(source, prefix, levels, list);
    if (tally.Added != list.Count() || tally.Refused != 0) {
        std::abort();
    }
    for (std::size_t i = 0; i < list.Count(); ++i) {
        const AnchorRecord& a = list.At(i);
        if (a.Text().empty() || a.Text().size() > kMaxField) {
            std::abort();
        }
        for (char c : a.Text()) {
            if (IsControl(static_cast<unsigned char>(c))) {
                std::abort();
            }
        }
        if (a.Target() != Cut(prefix + BlankToUnderscore(a.Text()))) {
            std::abort();
        }
    }
    return 0;
}
