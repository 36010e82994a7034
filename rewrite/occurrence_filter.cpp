#include "rewrite/occurrence_filter.h"

#include <boost/endian/conversion.hpp>

namespace tagloom {

namespace {

// The four bytes of `text` from `at` on, the first highest, as the run keeps them.
std::uint32_t QuadAt(std::string_view text, std::size_t at) {
    return boost::endian::load_big_u32(reinterpret_cast<const unsigned char*>(text.data() + at));
}

}  // namespace

bool OccurrenceFilter::MayOccur(std::string_view text) const {
    auto byteAt = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    if (text.size() == 1) {
        return Has(singles_, byteAt(0));
    }
    if (text.size() < 4) {
        for (std::size_t i = 1; i < text.size(); ++i) {
            if (!Has(pairs_, std::uint32_t{byteAt(i - 1)} << 8 | byteAt(i))) {
                return false;
            }
        }
        return true;
    }
    // Of a long text only some runs of four are looked at, spread over it: enough to rule
    // out nearly all texts that do not occur, at a cost that does not grow with the text.
    const std::size_t quads = text.size() - 3;
    const std::size_t stride = (quads + kQuadsLookedAt - 1) / kQuadsLookedAt;
    for (std::size_t i = 0; i < quads; i += stride) {
        if (!Has(quads_, QuadKey(QuadAt(text, i)))) {
            return false;
        }
    }
    return Has(quads_, QuadKey(QuadAt(text, quads - 1)));
}

}  // namespace tagloom
