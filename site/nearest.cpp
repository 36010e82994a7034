/*
 * Picks the target name that a fragment most likely meant. A name that differs only in letter case
 * wins at once; otherwise the name with the smallest edit distance is taken, within a small limit,
 * or none at all.
 */
#include "site/nearest.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "base/bytes.h"

namespace tagloom::site {

namespace {

constexpr std::size_t kMaxDistance = 2;

// The characters of UTF-8 text; a byte that starts none stands for itself.
std::u32string Characters(std::string_view text) {
    std::u32string characters;
    for (std::size_t i = 0; i < text.size();) {
        unsigned char lead = static_cast<unsigned char>(text[i]);
        std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        // A character cut short by the end of the text is taken byte by byte, so the loop below
        // never reads past it.
        if (i + length > text.size()) {
            length = 1;
        }
        // The shift leaves the lead byte's own bits: 0x1F for two bytes, 0x0F for three, 0x07 for
        // four.
        char32_t c = length == 1 ? lead : lead & (0x7F >> length);
        for (std::size_t k = 1; k < length; ++k) {
            c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        }
        characters += c;
        i += length;
    }
    return characters;
}

// The edit distance of a and b, or kMaxDistance + 1 when it is larger.
std::size_t Distance(const std::u32string& a, const std::u32string& b) {
    // Each edit changes the length by at most one, so a larger gap already rules the pair out.
    std::size_t gap = a.size() > b.size() ? a.size() - b.size() : b.size() - a.size();
    if (gap > kMaxDistance) {
        return kMaxDistance + 1;
    }
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) {
        row[j] = j;
    }
    for (std::size_t i = 1; i <= a.size(); ++i) {
        // One row serves for the whole table: row[j] still holds the value of the row above until
        // it is overwritten, and diagonal keeps the one before it.
        std::size_t diagonal = row[0];
        row[0] = i;
        std::size_t best = row[0];
        for (std::size_t j = 1; j <= b.size(); ++j) {
            std::size_t above = row[j];
            row[j] =
                std::min({above + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
            best = std::min(best, row[j]);
        }
        // The smallest value of a row never falls in later rows, so the result can no longer come
        // within the limit.
        if (best > kMaxDistance) {
            return kMaxDistance + 1;
        }
    }
    return std::min(row[b.size()], kMaxDistance + 1);
}

}  // namespace

std::optional<std::string> NearestTarget(std::string_view fragment,
                                         const std::vector<std::string>& names) {
    for (const std::string& name : names) {
        if (EqualFolded(name, fragment)) {
            return name;
        }
    }
    std::u32string wanted = Characters(fragment);
    const std::string* nearest = nullptr;
    std::size_t nearestDistance = kMaxDistance + 1;
    for (const std::string& name : names) {
        std::size_t distance = Distance(wanted, Characters(name));
        // The strict comparison keeps the earlier name on a tie, and the starting value shuts out
        // names beyond the limit.
        if (distance < nearestDistance) {
            nearest = &name;
            nearestDistance = distance;
        }
    }
    if (nearest == nullptr) {
        return std::nullopt;
    }
    return *nearest;
}

}  // namespace tagloom::site
