#pragma once
// Writes a copy of a document with a named anchor at every hit, and a chain of links
// through the occurrences of every anchor that is hit more than once.

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "anchors/anchor_list.h"
#include "base/document_buffer.h"
#include "base/sink.h"
#include "rewrite/hit_list.h"

namespace tagloom {

// `value` in decimal, right-aligned in `width` characters; a longer number is not cut.
std::string RightAligned(std::int64_t value, std::size_t width);

// Date and time packed as the FAT file system does (date high, time low), read as signed.
// 0 when the year cannot be packed (before 1980 or after 2107) or a field is out of range.
std::int32_t PackFatDateTime(const std::tm& local);
// The modification date and time of an open file, in local time, packed; 0 when it cannot
// be read. Called on the output file just created.
std::int32_t FileDateTime(int fd);
// The 10 characters that make generated names of one run unique: the packed value
// right-aligned in 10, blanks as "_".
std::string RunStamp(std::int32_t packed);
// The generated name of hit k: the stamp, then k right-aligned in 5, blanks as "_".
std::string OccurrenceName(std::string_view runStamp, std::size_t k);
// What follows the first "#" of the Target; all of it without "#"; empty without Target.
std::string_view AnchorFragment(const Anchor& anchor);

// For each hit: whether an earlier hit has its anchor, and the next hit that has it.
struct HitChains {
    static constexpr std::uint32_t kNoSuccessor = 0xFFFFFFFFu;
    std::vector<bool> Repeat;
    std::vector<std::uint32_t> Successor;
};
HitChains ChainHits(const HitList& hits);
// AnchorFragment of every hit's anchor, in hit order. The anchors lie wherever the list
// keeps them, so they are fetched ahead of use: a long run of hits waits for memory once
// for many of them rather than once for each.
std::vector<std::string_view> HitFragments(const HitList& hits);

// Everything one run writes besides the document's own bytes.
struct AnchoredRun {
    const HitList& Hits;
    HitChains Chains;
    std::vector<std::string_view> Fragments;  // by hit
    std::string RunStamp;
    std::string LinkText;  // AnchorLinkText

    AnchoredRun(const HitList& hits, std::string runStamp, std::string linkText)
        : Hits(hits),
          Chains(ChainHits(hits)),
          Fragments(HitFragments(hits)),
          RunStamp(std::move(runStamp)),
          LinkText(std::move(linkText)) {}
};

// Writes what stands in place of hit k's text, `wrapped` being the document bytes the hit
// covers (its anchor's Text, or a heading's content as written), and returns how many
// document bytes it replaces: all of `wrapped`.
std::size_t WriteHitConstruct(const AnchoredRun& run, std::size_t k, std::string_view wrapped,
                              SinkPieces& out);

// Copies the whole document (all its bytes, also past a byte 0) to `out` with the construct
// of every hit in place of its text. Returns the number of hits written, for the
// "Anchors added:" notice. Hits out of order or past the end are written where the copy
// stands, so no byte is copied twice or read past the document.
std::size_t WriteAnchoredDocument(const DocumentBuffer& doc, const HitList& hits,
                                  std::string_view linkText, std::string_view runStamp, Sink& out);

}  // namespace tagloom
