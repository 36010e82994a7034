#pragma once
// Rules out texts that cannot occur in a run of bytes, so that an automaton over a long
// anchor list need only hold the few texts a page can match. A text occurs only where each
// of its bytes, each of its pairs of bytes and each of its runs of four bytes occurs. The
// bytes and pairs are kept exactly, the runs of four in a hashed bit set, and of a long
// text only some runs of four are looked at: a text that does not occur may pass, one that
// occurs always does.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tagloom {

class OccurrenceFilter {
  public:
    // The next byte of the run. The first bytes also mark pairs and runs of four that
    // begin with zero bytes before the run: a text only passes more often for them.
    void Add(unsigned char byte) {
        window_ = window_ << 8 | byte;
        Set(singles_, byte);
        Set(pairs_, window_ & 0xFFFF);
        Set(quads_, QuadKey(window_));
    }

    // False when `text` cannot occur in the run added so far.
    bool MayOccur(std::string_view text) const;

  private:
    static constexpr unsigned kQuadBits = 18;
    static constexpr std::size_t kQuadsLookedAt = 16;  // at most, and the last one
    static std::uint32_t QuadKey(std::uint32_t quad) {
        return (quad * 0x9E3779B1u) >> (32 - kQuadBits);
    }
    template <std::size_t N>
    static void Set(std::array<std::uint64_t, N>& bits, std::uint32_t key) {
        bits[key >> 6] |= std::uint64_t{1} << (key & 63);
    }
    template <std::size_t N>
    static bool Has(const std::array<std::uint64_t, N>& bits, std::uint32_t key) {
        return (bits[key >> 6] >> (key & 63) & 1) != 0;
    }

    std::uint32_t window_ = 0;  // the last four bytes, the latest lowest
    std::array<std::uint64_t, 256 / 64> singles_{};
    std::array<std::uint64_t, (1u << 16) / 64> pairs_{};
    std::array<std::uint64_t, (1u << kQuadBits) / 64> quads_{};
};

}  // namespace tagloom
