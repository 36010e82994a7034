// The heading scan: same anchors appended and same hits as the plain loop.
#include <cstdlib>

#include "fuzz/rewrite/fuzz_input.h"
#include "rewrite/placement_scan.h"
#include "tests/rewrite/reference.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tagloom;
    fuzz::Case c = fuzz::Decode(data, size);
    AnchorList plainList;
    // The copy must come before the scan, because ScanHeadings appends to the list it is given and
    // both sides have to start from equal lists.
    fuzz::CopyList(c.anchors, plainList);
    std::size_t before = c.anchors.Count();
    HitList hits;
    HitList plain;
    AppendTally a = ScanHeadings(c.doc, "page.htm#", c.anchors, hits);
    AppendTally b = reference::ScanHeadings(c.doc, "page.htm#", plainList, plain);
    if (a.Added != b.Added || a.Refused != b.Refused || hits.size() != plain.size() ||
        c.anchors.Count() != plainList.Count()) {
        std::abort();
    }
    for (std::size_t i = 0; i < c.anchors.Count(); ++i) {
        const AnchorRecord& x = c.anchors.At(i);
        // Only records the scan added are held to the field limit; those before this index came
        // from the fuzz input.
        bool appended = i >= before;
        if (CompareAnchors(x, plainList.At(i)) != 0 ||
            (appended && (x.Text().size() > kMaxField || x.Target().size() > kMaxField))) {
            std::abort();
        }
    }
    // The two lists hold separate records, so their pointers can't be compared directly. Each
    // hit's pointer is turned into an index in one list and checked against the other; reaching
    // Count means it points at no record there.
    for (std::size_t k = 0; k < hits.size(); ++k) {
        // Same record by list index on both sides.
        std::size_t i = 0;
        while (i < c.anchors.Count() && &c.anchors.At(i) != hits[k].AnchorRef) {
            ++i;
        }
        if (i == c.anchors.Count() || &plainList.At(i) != plain[k].AnchorRef ||
            hits[k].Position != plain[k].Position || hits[k].Length != plain[k].Length) {
            std::abort();
        }
    }
    return 0;
}
