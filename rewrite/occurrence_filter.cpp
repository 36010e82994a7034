#include "rewrite/occurrence_filter.h"

namespace tagloom {

OccurrenceFilter::OccurrenceFilter()
    : singles_(256 / 64), pairs_((1u << 16) / 64), quads_((1u << kQuadBits) / 64) {}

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
    std::uint32_t quad = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        quad = quad << 8 | byteAt(i);
        if (i >= 3 && !Has(quads_, QuadKey(quad))) {
            return false;
        }
    }
    return true;
}

}  // namespace tagloom
