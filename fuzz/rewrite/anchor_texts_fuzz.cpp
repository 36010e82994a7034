// The anchor-text scan: same hits as the plain loop, spans in order, inside the document.
#include <cstdlib>

#include "fuzz/rewrite/fuzz_input.h"
#include "rewrite/placement_scan.h"
#include "tests/rewrite/reference.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tagloom;
    fuzz::Case c = fuzz::Decode(data, size);
    HitList hits;
    HitList plain;
    ScanAnchorTexts(c.doc, c.anchors, hits);
    reference::ScanAnchorTexts(c.doc, c.anchors, plain);
    if (hits != plain) {
        std::abort();
    }
    // End of the previous hit. A hit may start exactly there, but one starting earlier overlaps
    // its predecessor or is out of order.
    std::size_t end = 0;
    for (const AnchorHit& hit : hits) {
        std::string_view text = hit.AnchorRef->Text();
        // Compares the bytes at the hit with the anchor's own text, so a wrong position fails even
        // if both scans agree on it.
        if (hit.Position < end || c.doc.View().substr(hit.Position, text.size()) != text) {
            std::abort();
        }
        end = hit.Position + text.size();
    }
    return 0;
}
