#include "anchors/exchange.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <utility>

#include "base/bytes.h"

namespace tagloom {

void WriteFramedAnchors(const AnchorList& list, Sink& sink, std::string_view open,
                        std::string_view middle, std::string_view close) {
    // Gathered into pieces, a long list costs the sink a call for many records instead of
    // five for each.
    SinkPieces pieces(sink, 16 * 1024);
    for (std::size_t i = 0; i < list.Count(); ++i) {
        const AnchorRecord& anchor = list.At(i);
        pieces.Add(open).Add(anchor.Target()).Add(middle).Add(anchor.Text()).Add(close);
    }
    pieces.Flush();
}

void WriteAnchorText(const AnchorList& list, Sink& sink) {
    WriteFramedAnchors(list, sink, "\"", "\",\"", "\"\r\n");
}

std::size_t ClipboardTextLength(const AnchorList& list) {
    std::size_t length = 1;
    for (std::size_t i = 0; i < list.Count(); ++i) {
        length += list.At(i).Target().size() + list.At(i).Text().size() + 7;
    }
    return length;
}

std::string ClipboardText(const AnchorList& list) {
    StringSink text;
    text.Bytes.reserve(ClipboardTextLength(list));
    WriteAnchorText(list, text);
    text.Put('\0');
    return std::move(text.Bytes);
}

namespace {

enum class ExchangeByte { Control, Space, Comma, Quote, Other };

ExchangeByte Classify(unsigned char c) {
    if (IsControl(c)) {
        return ExchangeByte::Control;  // tested first: a line break ends a record even in quotes
    }
    switch (c) {
        case ' ':
            return ExchangeByte::Space;
        case ',':
            return ExchangeByte::Comma;
        case '"':
            return ExchangeByte::Quote;
        default:
            return ExchangeByte::Other;
    }
}

class AnchorTextReader {
public:
    explicit AnchorTextReader(AnchorList& list) : list_(list) {}

    void Feed(unsigned char c) {
        switch (Classify(c)) {
            case ExchangeByte::Control:
                // Lines with no field keep quoting and the field count, so a lone comma
                // moves the next line's fields along by one.
                if (!fields_[0].empty() || !fields_[1].empty()) {
                    tally_.Offer(list_, fields_[0], fields_[1]);
                    inQuotes_ = false;
                    fieldIndex_ = 0;
                    fields_[0].clear();
                    fields_[1].clear();
                }
                break;
            case ExchangeByte::Space:
                // Outside quotes, spaces before a field's first byte are skipped.
                if (inQuotes_ || (fieldIndex_ < 2 && !fields_[fieldIndex_].empty())) {
                    Add(c);
                }
                break;
            case ExchangeByte::Comma:
                if (inQuotes_) {
                    Add(c);
                } else if (fieldIndex_ < 2) {
                    ++fieldIndex_;  // every index from 2 on is an ignored field
                }
                break;
            case ExchangeByte::Quote:
                inQuotes_ = !inQuotes_;
                break;
            case ExchangeByte::Other:
                Add(c);
                break;
        }
    }

    // Feeds a run of bytes. Records of the usual shape, "Target","Text" and a control byte,
    // are taken whole; everything else goes byte by byte.
    void Feed(std::string_view bytes) {
        const char* at = bytes.data();
        const char* end = at + bytes.size();
        while (at != end) {
            if (*at == '"' && AtRecordStart()) {
                if (const char* next = TakeRecord(at, end)) {
                    at = next;
                    continue;
                }
            }
            Feed(static_cast<unsigned char>(*at++));
        }
    }

    AppendTally Tally() const { return tally_; }

private:
    bool AtRecordStart() const {
        return !inQuotes_ && fieldIndex_ == 0 && fields_[0].empty() && fields_[1].empty();
    }

    // The end of a quoted field that begins after `at`: its closing quote, or null when a
    // control byte or the end of the run comes first.
    static const char* ClosingQuote(const char* at, const char* end) {
        ++at;
        // Eight bytes at a time while that many are left: a word without a quote or a
        // control byte is passed whole. The lowest byte a mask marks is the first such
        // byte (the tests can mark a later byte wrongly, never an earlier one).
        if constexpr (std::endian::native == std::endian::little) {
            constexpr std::uint64_t kOnes = 0x0101010101010101u;
            constexpr std::uint64_t kHighs = 0x8080808080808080u;
            while (end - at >= 8) {
                std::uint64_t word;
                std::memcpy(&word, at, 8);
                std::uint64_t quotes = word ^ (kOnes * '"');
                std::uint64_t marks = ((quotes - kOnes) & ~quotes) | (word - kOnes * 32);
                marks &= ~word & kHighs;
                if (marks != 0) {
                    at += std::countr_zero(marks) / 8;
                    return *at == '"' ? at : nullptr;
                }
                at += 8;
            }
        }
        for (; at != end && *at != '"'; ++at) {
            if (IsControl(static_cast<unsigned char>(*at))) {
                return nullptr;
            }
        }
        return at != end ? at : nullptr;
    }

    // Takes the record at `at` when it has the usual shape, as the bytes one by one would;
    // returns where the next one begins, or null to leave it to them.
    const char* TakeRecord(const char* at, const char* end) {
        const char* targetEnd = ClosingQuote(at, end);
        if (targetEnd == nullptr || end - targetEnd < 3 || targetEnd[1] != ',' ||
            targetEnd[2] != '"') {
            return nullptr;
        }
        const char* textEnd = ClosingQuote(targetEnd + 2, end);
        if (textEnd == nullptr || end - textEnd < 2 ||
            !IsControl(static_cast<unsigned char>(textEnd[1])) ||
            (targetEnd == at + 1 && textEnd == targetEnd + 3)) {
            return nullptr;  // a record without a field keeps the state: the slow way
        }
        std::string_view target(at + 1, static_cast<std::size_t>(targetEnd - at - 1));
        std::string_view text(targetEnd + 3, static_cast<std::size_t>(textEnd - targetEnd - 3));
        tally_.Offer(list_, target.substr(0, kMaxField), text.substr(0, kMaxField));
        return textEnd + 2;
    }

    void Add(unsigned char c) {
        if (fieldIndex_ < 2 && fields_[fieldIndex_].size() < kMaxField) {
            fields_[fieldIndex_].push_back(static_cast<char>(c));
        }
    }

    AnchorList& list_;
    AppendTally tally_;
    bool inQuotes_ = false;
    std::size_t fieldIndex_ = 0;  // 0 Target, 1 Text, 2 any later field
    std::array<std::string, 2> fields_;
};

}  // namespace

AppendTally ParseAnchorText(ByteSource& source, AnchorList& list) {
    AnchorTextReader reader(list);
    while (source.Ok()) {
        reader.Feed(source.ReadSome());
    }
    return reader.Tally();
}

}  // namespace tagloom
