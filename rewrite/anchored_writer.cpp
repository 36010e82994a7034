/*
 * Copies a document and puts an anchor construct in place of each hit's text.
 * WriteAnchoredDocument first builds an AnchoredRun, which works out the chains and fragments for
 * all hits at once, then moves through the bytes with one cursor and lets WriteHitConstruct write
 * each hit. Generated names join a run stamp, such as one packed from a file's date, with the
 * hit's index, so a link can name a later hit before that hit is written.
 */
#include "rewrite/anchored_writer.h"

#include <sys/stat.h>
#include <algorithm>
#include <charconv>
#include <iterator>

#include "base/bytes.h"
#include "base/hash_map.h"

namespace tagloom {

std::string RightAligned(std::int64_t value, std::size_t width) {
    std::string digits = std::to_string(value);
    // The test also keeps the unsigned subtraction from wrapping when the number is wider than the
    // field.
    if (digits.size() < width) {
        digits.insert(0, width - digits.size(), ' ');
    }
    return digits;
}

std::int32_t PackFatDateTime(const std::tm& local) {
    // The year has 7 bits, counted from 1980, hence the range 0 to 127.
    int year = local.tm_year + 1900 - 1980;
    int month = local.tm_mon + 1;
    if (year < 0 || year > 127 || month < 1 || month > 12 || local.tm_mday < 1 ||
        local.tm_mday > 31 || local.tm_hour < 0 || local.tm_hour > 23 || local.tm_min < 0 ||
        local.tm_min > 59 || local.tm_sec < 0 || local.tm_sec > 61) {
        return 0;
    }
    // For 15 March 2024, 10:30:20, the fields are 44, 3, 15, 10, 30 and 10, which pack to
    // 1483690954. Seconds are stored halved; a leap second of 60 or 61 is taken as 59 and gives
    // 29.
    std::uint32_t packed = static_cast<std::uint32_t>(year) << 25 |
                           static_cast<std::uint32_t>(month) << 21 |
                           static_cast<std::uint32_t>(local.tm_mday) << 16 |
                           static_cast<std::uint32_t>(local.tm_hour) << 11 |
                           static_cast<std::uint32_t>(local.tm_min) << 5 |
                           static_cast<std::uint32_t>(std::min(local.tm_sec, 59) / 2);
    // From 2044 on the year is 64 or more and sets the top bit, so the result is negative.
    return static_cast<std::int32_t>(packed);
}

std::int32_t FileDateTime(int fd) {
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0) {
        return 0;
    }
    std::tm local{};
    time_t when = st.st_mtime;
    if (::localtime_r(&when, &local) == nullptr) {
        return 0;
    }
    return PackFatDateTime(local);
}

std::string RunStamp(std::int32_t packed) {
    // The first day of 1980 at midnight packs to 2162688, which becomes "___2162688".
    return BlankToUnderscore(RightAligned(packed, 10));
}

std::string OccurrenceName(std::string_view runStamp, std::size_t k) {
    // The number right-aligned in 5 with "_" for the blanks, built in place: a run names
    // every repeated hit.
    char digits[24];
    std::size_t count =
        static_cast<std::size_t>(std::to_chars(digits, std::end(digits), k).ptr - digits);
    std::string name;
    name.reserve(runStamp.size() + std::max<std::size_t>(count, 5));
    // With k = 42 the stamp is followed by "___42"; 123456 has more than five digits and is added
    // whole.
    name.append(runStamp).append(count < 5 ? 5 - count : 0, '_').append(digits, count);
    return name;
}

namespace {

std::string_view FragmentOf(std::string_view target) {
    std::size_t hash = target.find('#');
    return hash == std::string_view::npos ? target : target.substr(hash + 1);
}

}  // namespace

std::string_view AnchorFragment(const Anchor& anchor) {
    return FragmentOf(anchor.Target);
}

// Goes through the hits once, remembering the latest hit of each anchor record. For hits on A, B,
// A, A, Repeat is false, false, true, true and Successor is 2, none, 3, none. Records are told
// apart by address, so two records with equal Targets form separate chains.
HitChains ChainHits(const HitList& hits) {
    HitChains chains;
    chains.Repeat.assign(hits.size(), false);
    chains.Successor.assign(hits.size(), HitChains::kNoSuccessor);
    HashMap<const AnchorRecord*, std::uint32_t> latest;
    latest.reserve(hits.size());
    for (std::size_t k = 0; k < hits.size(); ++k) {
        auto [it, fresh] = latest.try_emplace(hits[k].AnchorRef, static_cast<std::uint32_t>(k));
        if (!fresh) {
            chains.Repeat[k] = true;
            // The map still holds the previous hit here; its successor must be set before the
            // entry moves on to k.
            chains.Successor[it->second] = static_cast<std::uint32_t>(k);
            it->second = static_cast<std::uint32_t>(k);
        }
    }
    return chains;
}

std::vector<std::string_view> HitFragments(const HitList& hits) {
    // How many hits ahead a record, and then its Target's bytes, are asked for.
    constexpr std::size_t kAhead = 16;
    // Filled twice: first with whole Targets, whose data pointers the second loop needs for its
    // prefetch, then with the part after "#". The results are views, so the anchors' strings must
    // outlive them.
    std::vector<std::string_view> fragments(hits.size());
    for (std::size_t k = 0; k < hits.size(); ++k) {
        if (k + kAhead < hits.size()) {
            __builtin_prefetch(hits[k + kAhead].AnchorRef);
        }
        fragments[k] = hits[k].AnchorRef->Target();
    }
    for (std::size_t k = 0; k < hits.size(); ++k) {
        if (k + kAhead < hits.size()) {
            __builtin_prefetch(fragments[k + kAhead].data());
        }
        fragments[k] = FragmentOf(fragments[k]);
    }
    return fragments;
}

// The hits of one anchor form a ring. With hits 0, 2 and 3 on it, hit 0 carries the anchor's own
// fragment and links to the generated name of 2, 2 links to 3, and 3 links back to the fragment.
std::size_t WriteHitConstruct(const AnchoredRun& run, std::size_t k, std::string_view wrapped,
                              SinkPieces& out) {
    bool repeat = run.Chains.Repeat[k];
    std::uint32_t successor = run.Chains.Successor[k];
    std::string_view fragment = run.Fragments[k];

    out.Add("\r\n<A NAME=\"");
    // Only the first hit may take the fragment as its name, or the name would occur twice. A
    // repeat gets an empty anchor ahead of its text, while the first hit has its text inside the
    // anchor.
    if (repeat) {
        out.Add(OccurrenceName(run.RunStamp, k)).Add("\">").Add("</A>\r\n").Add(wrapped);
    } else {
        out.Add(fragment).Add("\">").Add(wrapped).Add("</A>\r\n");
    }
    // An anchor hit just once has nowhere to lead, so no link is written for it.
    if (repeat || successor != HitChains::kNoSuccessor) {
        out.Add("\r\n<A HREF=\"#");
        if (successor != HitChains::kNoSuccessor) {
            out.Add(OccurrenceName(run.RunStamp, successor));
        } else {
            out.Add(fragment);
        }
        out.Add("\">").Add(run.LinkText).Add("</A>\r\n");
    }
    return wrapped.size();
}

std::size_t WriteAnchoredDocument(const DocumentBuffer& doc, const HitList& hits,
                                  std::string_view linkText, std::string_view runStamp, Sink& out) {
    AnchoredRun run(hits, std::string(runStamp), std::string(linkText));
    std::string_view bytes = doc.View();
    SinkPieces pieces(out);
    std::size_t copied = 0;
    for (std::size_t k = 0; k < hits.size(); ++k) {
        // Keeps the cursor from going back: with 50 bytes copied, a hit at 40 is written at 50. A
        // hit past the end lands at the end with empty text, and its construct is still written.
        std::size_t at = std::clamp<std::size_t>(hits[k].Position, copied, bytes.size());
        pieces.Add(bytes.substr(copied, at - copied));
        // substr cuts a Length that runs past the end of the document.
        std::string_view wrapped = bytes.substr(at, hits[k].Length);
        std::size_t replaced = WriteHitConstruct(run, k, wrapped, pieces);
        copied = std::min(bytes.size(), at + replaced);
    }
    pieces.Add(bytes.substr(copied));
    pieces.Flush();
    return hits.size();
}

}  // namespace tagloom
