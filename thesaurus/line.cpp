#include "thesaurus/line.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <unistd.h>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define TAGLOOM_LINE_SCAN_X86 1
// GCC reads what the C library found out about the processor at start-up. The library's
// header does not build with clang (it spells bool as C does), which asks the processor
// itself through its own check instead.
#if !defined(__clang__) && __has_include(<sys/platform/x86.h>)
#include <sys/platform/x86.h>
#define TAGLOOM_FEATURE_ACTIVE(name, text) CPU_FEATURE_ACTIVE(name)
#else
#define TAGLOOM_FEATURE_ACTIVE(name, text) __builtin_cpu_supports(text)
#endif
#endif

namespace tagloom {

namespace {

constexpr char kEndOfFile = 26;  // Ctrl-Z

// The maps of a window, a word of each for each block of 64 bytes.
struct LineMaps {
    std::uint64_t* Ends;
    std::uint64_t* CrLfs;
    std::uint64_t* Separators;
};

// Fills in word of the maps from the bits of the CR, LF and "!" among the count bytes of a
// block. nextAtHand tells whether the byte after the block is at hand (it may lie past the
// window); crBefore whether the byte before it is a CR, and then whether its last one is.
inline void MapWord(const LineMaps& maps, std::size_t word, const char* block, std::size_t count,
                    bool nextAtHand, std::uint64_t crs, std::uint64_t lfs, std::uint64_t bangs,
                    std::uint64_t& crBefore) {
    maps.Separators[word] = bangs;
    // Whether the byte after each is an LF. A CR as the last byte at hand stays unmarked: an
    // LF may follow it.
    std::uint64_t lfAfter = lfs >> 1;
    if (nextAtHand) {
        lfAfter |= std::uint64_t{block[count] == kLineFeed} << (count - 1);
    } else {
        crs &= ~(std::uint64_t{1} << (count - 1));
    }
    maps.Ends[word] = lfs | (crs & ~lfAfter);
    maps.CrLfs[word] = lfs & (crs << 1 | crBefore);
    crBefore = crs >> 63;
}

// The CR, LF and "!" among the bytes of a block, as bits.
struct BlockBits {
    std::uint64_t Crs = 0;
    std::uint64_t Lfs = 0;
    std::uint64_t Bangs = 0;
};

// Looks at count bytes, at most 64, one at a time: what is left of a window.
BlockBits BitsOfBytes(const char* block, std::size_t count) {
    BlockBits bits;
    for (std::size_t i = 0; i < count; ++i) {
        bits.Crs |= std::uint64_t{block[i] == kCarriageReturn} << i;
        bits.Lfs |= std::uint64_t{block[i] == kLineFeed} << i;
        bits.Bangs |= std::uint64_t{block[i] == kFieldSeparator} << i;
    }
    return bits;
}

BlockBits BitsByBytes(const char* block) {
    return BitsOfBytes(block, 64);
}

#if defined(__SSE2__)
BlockBits BitsBySse2(const char* block) {
    auto mask = [](__m128i bytes, char byte) {
        return std::uint64_t{static_cast<std::uint16_t>(
            _mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(byte))))};
    };
    BlockBits bits;
    for (int part = 0; part < 4; ++part) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 16 * part));
        bits.Crs |= mask(bytes, kCarriageReturn) << (16 * part);
        bits.Lfs |= mask(bytes, kLineFeed) << (16 * part);
        bits.Bangs |= mask(bytes, kFieldSeparator) << (16 * part);
    }
    return bits;
}
#endif

#if defined(TAGLOOM_LINE_SCAN_X86)
// The bytes of 64 equal to byte, as bits, from their two halves.
__attribute__((target("avx2"))) inline std::uint64_t EqualBits(__m256i low, __m256i high,
                                                               char byte) {
    const __m256i bytes = _mm256_set1_epi8(byte);
    return std::uint64_t{
               static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(low, bytes)))} |
           std::uint64_t{
               static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(high, bytes)))}
               << 32;
}

__attribute__((target("avx2"))) BlockBits BitsByAvx2(const char* block) {
    const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(block));
    const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(block + 32));
    return {EqualBits(low, high, kCarriageReturn), EqualBits(low, high, kLineFeed),
            EqualBits(low, high, kFieldSeparator)};
}

__attribute__((target("avx512bw"))) BlockBits BitsByAvx512(const char* block) {
    const __m512i all = _mm512_loadu_si512(block);
    return {_mm512_cmpeq_epi8_mask(all, _mm512_set1_epi8(kCarriageReturn)),
            _mm512_cmpeq_epi8_mask(all, _mm512_set1_epi8(kLineFeed)),
            _mm512_cmpeq_epi8_mask(all, _mm512_set1_epi8(kFieldSeparator))};
}
#endif

// Maps the bytes of a window, size of them, whole blocks of 64 by bitsOfBlock and the rest
// one by one. Put into each way of looking at blocks, so that it takes their instructions.
template <BlockBits (*bitsOfBlock)(const char*)>
__attribute__((always_inline)) inline void MapBlocks(const LineMaps& maps, const char* bytes,
                                                     std::size_t size, std::size_t atHand,
                                                     std::uint64_t& crBefore) {
    for (std::size_t word = 0; word * 64 < size; ++word) {
        const char* block = bytes + 64 * word;
        const std::size_t count = std::min<std::size_t>(64, size - 64 * word);
        const BlockBits bits = count == 64 ? bitsOfBlock(block) : BitsOfBytes(block, count);
        MapWord(maps, word, block, count, 64 * word + count < atHand, bits.Crs, bits.Lfs,
                bits.Bangs, crBefore);
    }
}

using MapWindow = void (*)(const LineMaps&, const char*, std::size_t, std::size_t, std::uint64_t&);

void MapByBytes(const LineMaps& maps, const char* bytes, std::size_t size, std::size_t atHand,
                std::uint64_t& crBefore) {
    MapBlocks<BitsByBytes>(maps, bytes, size, atHand, crBefore);
}

#if defined(__SSE2__)
void MapBySse2(const LineMaps& maps, const char* bytes, std::size_t size, std::size_t atHand,
               std::uint64_t& crBefore) {
    MapBlocks<BitsBySse2>(maps, bytes, size, atHand, crBefore);
}
#endif

#if defined(TAGLOOM_LINE_SCAN_X86)
__attribute__((target("avx2"))) void MapByAvx2(const LineMaps& maps, const char* bytes,
                                               std::size_t size, std::size_t atHand,
                                               std::uint64_t& crBefore) {
    MapBlocks<BitsByAvx2>(maps, bytes, size, atHand, crBefore);
}

__attribute__((target("avx512bw"))) void MapByAvx512(const LineMaps& maps, const char* bytes,
                                                     std::size_t size, std::size_t atHand,
                                                     std::uint64_t& crBefore) {
    MapBlocks<BitsByAvx512>(maps, bytes, size, atHand, crBefore);
}
#endif

MapWindow MapBy(LineScan scan) {
    switch (scan) {
#if defined(TAGLOOM_LINE_SCAN_X86)
        case LineScan::Avx512:
            return MapByAvx512;
        case LineScan::Avx2:
            return MapByAvx2;
#endif
#if defined(__SSE2__)
        case LineScan::Sse2:
            return MapBySse2;
#endif
        default:
            return MapByBytes;
    }
}

}  // namespace

LineScan WidestLineScan() {
#if defined(TAGLOOM_LINE_SCAN_X86)
    // A feature counts only where the system also saves its registers.
    static const LineScan widest = TAGLOOM_FEATURE_ACTIVE(AVX512BW, "avx512bw") ? LineScan::Avx512
                                   : TAGLOOM_FEATURE_ACTIVE(AVX2, "avx2")       ? LineScan::Avx2
                                                                                : LineScan::Sse2;
    return widest;
#elif defined(__SSE2__)
    return LineScan::Sse2;
#else
    return LineScan::Bytes;
#endif
}

LineReader::LineReader(int fd, std::size_t bufferSize)
    : fd_(fd),
      bufferSize_(bufferSize > 0 ? bufferSize : 1),
      buffer_(std::make_unique<char[]>(bufferSize_)) {
    data_ = buffer_.get();
}

LineReader::LineReader(std::string_view bytes) : data_(bytes.data()), len_(bytes.size()) {
    FindTextEnd();
}

void LineReader::FindTextEnd() {
    const void* stop = len_ > 0 ? std::memchr(data_, kEndOfFile, len_) : nullptr;
    textEnd_ =
        stop != nullptr ? static_cast<std::size_t>(static_cast<const char*>(stop) - data_) : len_;
}

void LineReader::MapLineEnds(std::size_t from) {
    if (!ends_) {
        ends_ = std::make_unique_for_overwrite<std::uint64_t[]>(kWindowWords);
        crLfs_ = std::make_unique_for_overwrite<std::uint64_t[]>(kWindowWords);
        separators_ = std::make_unique_for_overwrite<std::uint64_t[]>(kWindowWords);
    }
    windowStart_ = from;
    windowEnd_ = std::min(textEnd_, from + kWindowBytes);
    const std::size_t size = windowEnd_ - from;
    // Whether the byte before the block is a CR: a CR LF may straddle two blocks. The byte
    // before the window belongs to an earlier line; at the start of the bytes there is none.
    std::uint64_t crBefore = from > 0 && data_[from - 1] == kCarriageReturn;
    const LineMaps maps{ends_.get(), crLfs_.get(), separators_.get()};
    const char* const bytes = data_ + from;
    const std::size_t atHand = len_ - from;
    MapBy(scan_)(maps, bytes, size, atHand, crBefore);
}

bool LineReader::Fill() {
    if (pos_ < len_) {
        return true;
    }
    if (ended_ || error_ != 0 || fd_ < 0) {
        ended_ = ended_ || fd_ < 0;
        return false;
    }
    for (;;) {
        // One byte past the most tells a file of exactly that size from a longer one.
        ssize_t got = read(fd_, buffer_.get(), std::min(bufferSize_, kMaxInputBytes + 1 - taken_));
        if (got > 0) {
            taken_ += static_cast<std::size_t>(got);
            if (taken_ > kMaxInputBytes) {
                error_ = EFBIG;
                return false;
            }
            pos_ = 0;
            len_ = static_cast<std::size_t>(got);
            FindTextEnd();
            windowStart_ = 0;
            windowEnd_ = 0;
            return true;
        }
        if (got == 0) {
            ended_ = true;
            return false;
        }
        if (errno != EINTR) {
            error_ = errno;
            return false;
        }
    }
}

bool LineReader::AtEnd() {
    if (!Fill()) {
        return true;
    }
    if (data_[pos_] == kEndOfFile) {
        ended_ = true;
        return true;
    }
    return ended_;
}

bool LineReader::ReadLine(std::string& line) {
    line.clear();
    if (AtEnd()) {
        return false;
    }
    while (Fill()) {
        // Take the run of ordinary characters up to a line end at once.
        const char* run = data_ + pos_;
        const std::size_t available = textEnd_ - pos_;
        const char* lineEnd = FindLineEnd(run, data_ + textEnd_);
        const std::size_t length =
            lineEnd != nullptr ? static_cast<std::size_t>(lineEnd - run) : available;
        if (line.size() < kLineLimit) {
            line.append(run, length < kLineLimit - line.size() ? length : kLineLimit - line.size());
        }
        pos_ += length;
        if (pos_ == len_) {
            continue;
        }
        if (pos_ == textEnd_) {
            // Left in place: the input stays at its end.
            ended_ = true;
            break;
        }
        ++pos_;  // the CR or the LF alone
        if (*lineEnd == kCarriageReturn && Fill() && data_[pos_] == kLineFeed) {
            ++pos_;
        }
        break;
    }
    return true;
}

bool LineReader::ReadLineAcross(std::string_view& line, std::string& spill) {
    if (AtEnd()) {
        line = {};
        spill.clear();
        return false;
    }
    ReadLine(spill);
    line = spill;
    return true;
}

ThesaurusLineView SplitLineView(std::string_view line) {
    ThesaurusLineView fields;
    std::size_t first = line.find(kFieldSeparator);
    if (first == std::string_view::npos) {
        fields.Term = line;
        return fields;
    }
    fields.Term = line.substr(0, first);
    std::string_view rest = line.substr(first + 1);
    std::size_t second = rest.find(kFieldSeparator);
    if (second == std::string_view::npos) {
        fields.Relation = rest;
        return fields;
    }
    fields.Relation = rest.substr(0, second);
    fields.Value = rest.substr(second + 1);
    return fields;
}

ThesaurusLine SplitLine(std::string_view line) {
    ThesaurusLineView fields = SplitLineView(line);
    return {std::string(fields.Term), std::string(fields.Relation), std::string(fields.Value)};
}

}  // namespace tagloom
