// Reads any text as anchor exchange text. What the reader takes can always be written and
// read back unchanged: its fields hold no quote and no control byte, and never both are empty.
// Taking the bytes one by one reads the same records as taking them whole. Sorting keeps one
// of every set of equal records, in the order a stable sort gives, and reading again into the
// sorted list appends after them.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "anchors/exchange.h"
#include "base/byte_source.h"
#include "base/bytes.h"
#include "base/sink.h"
#include "tests/support/byte_by_byte.h"

namespace {

bool Clean(std::string_view field) {
    if (field.size() > tagloom::kMaxField) {
        return false;
    }
    for (char c : field) {
        if (c == '"' || tagloom::IsControl(static_cast<unsigned char>(c))) {
            return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tagloom;
    AnchorList list;
    MemorySource source(std::string(reinterpret_cast<const char*>(data), size));
    AppendTally tally = ParseAnchorText(source, list);
    if (tally.Added != list.Count() || tally.Refused != 0) {
        std::abort();
    }
    for (std::size_t i = 0; i < list.Count(); ++i) {
        const AnchorRecord& a = list.At(i);
        if (!Clean(a.Target()) || !Clean(a.Text()) || (a.Target().empty() && a.Text().empty())) {
            std::abort();
        }
    }
    AnchorList slow;
    tagloom::test::ByteByByte bytes(std::string(reinterpret_cast<const char*>(data), size));
    ParseAnchorText(bytes, slow);
    if (slow.Count() != list.Count()) {
        std::abort();
    }
    for (std::size_t i = 0; i < list.Count(); ++i) {
        if (slow.At(i).Target() != list.At(i).Target() || slow.At(i).Text() != list.At(i).Text()) {
            std::abort();
        }
    }

    std::string text = ClipboardText(list);
    if (text.size() != ClipboardTextLength(list)) {
        std::abort();
    }
    AnchorList back;
    MemorySource again(text);
    ParseAnchorText(again, back);
    if (back.Count() != list.Count()) {
        std::abort();
    }
    for (std::size_t i = 0; i < list.Count(); ++i) {
        if (CompareAnchors(back.At(i), list.At(i)) != 0) {
            std::abort();
        }
    }

    // The plain way: the places of the records read back (the same records in the same
    // order) sorted stably, then the first of each run.
    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < back.Count(); ++i) {
        order.push_back(i);
    }
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return CompareAnchors(back.At(a), back.At(b)) < 0;
    });
    order.erase(std::unique(order.begin(), order.end(),
                            [&](std::size_t a, std::size_t b) {
                                return CompareAnchors(back.At(a), back.At(b)) == 0;
                            }),
                order.end());
    std::size_t count = list.Count();
    if (list.SortUnique() != count - order.size() || list.Count() != order.size()) {
        std::abort();
    }
    for (std::size_t i = 0; i < order.size(); ++i) {
        if (CompareAnchors(list.At(i), back.At(order[i])) != 0) {
            std::abort();
        }
    }
    // Reading again into the sorted list appends after what it holds.
    MemorySource refill(text);
    ParseAnchorText(refill, list);
    for (std::size_t i = order.size(); i < list.Count(); ++i) {
        if (CompareAnchors(list.At(i), back.At(i - order.size())) != 0) {
            std::abort();
        }
    }
    return 0;
}
