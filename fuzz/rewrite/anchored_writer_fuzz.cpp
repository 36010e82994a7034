// The anchored writer after either scan, against the plain writer; and on hits that no
// scan would give, only that it stays inside the document.
#include <cstdlib>

#include "base/sink.h"
#include "fuzz/rewrite/fuzz_input.h"
#include "rewrite/anchored_writer.h"
#include "rewrite/placement_scan.h"
#include "tests/rewrite/reference.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tagloom;
    fuzz::Case c = fuzz::Decode(data, size);
    // The first four bytes form a little-endian number. The top byte is widened to unsigned before
    // the shift, since a value of 128 or more would not fit a signed int: 01 00 00 80 gives
    // 0x80000001, that is -2147483647.
    std::int32_t packed = size >= 4
                              ? static_cast<std::int32_t>(data[0] | data[1] << 8 | data[2] << 16 |
                                                          static_cast<std::uint32_t>(data[3]) << 24)
                              : 0;
    std::string stamp = RunStamp(packed);
    HitList hits;
    if (size % 2 == 0) {
        ScanAnchorTexts(c.doc, c.anchors, hits);
    } else {
        ScanHeadings(c.doc, "page.htm#", c.anchors, hits);
    }
    StringSink out;
    std::string plain;
    WriteAnchoredDocument(c.doc, hits, c.linkText, stamp, out);
    reference::WriteAnchoredDocument(c.doc, hits, c.linkText, stamp, plain);
    if (out.Bytes != plain) {
        std::abort();
    }
    if (c.anchors.Count() > 0) {
        HitList wild;
        // Each byte pair makes one hit, at most 32 in all. The numbers reach 9435 and 2805, so
        // hits can overlap, run backwards or pass the end of a short document. The count check
        // above keeps the modulo from dividing by zero.
        for (std::size_t i = 0; i + 1 < size && i < 64; i += 2) {
            wild.push_back({&c.anchors.At(data[i] % c.anchors.Count()),
                            static_cast<std::uint32_t>(data[i + 1] * 37u),
                            static_cast<std::uint32_t>(data[i] * 11u)});
        }
        StringSink ignored;
        WriteAnchoredDocument(c.doc, wild, c.linkText, stamp, ignored);
    }
    return 0;
}
