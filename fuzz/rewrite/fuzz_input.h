/*
 * Decodes one fuzz input into the document, anchors and link text that the rewrite fuzzers share,
 * so equal bytes give each of them the same case.
 */
#pragma once
// Turns fuzz bytes into a document and an anchor list. Many texts are cut out of the
// document itself so that matches are common.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>

#include "anchors/anchor_list.h"
#include "base/document_buffer.h"

namespace tagloom::fuzz {

struct Case {
    DocumentBuffer doc;
    AnchorList anchors;
    std::string linkText;
};

inline Case Decode(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    Case c;
    c.doc.Bytes = in.ConsumeRandomLengthString(kMaxDocumentSize);
    c.linkText = in.ConsumeRandomLengthString(16);
    std::size_t count = in.ConsumeIntegralInRange<std::size_t>(0, 48);
    static const char* const kTargets[] = {"",      "page.htm#INTRO", "page.htm#intro",
                                           "x.htm", "a.htm#b#c",      "page.htm#"};
    // Stops early once the input is used up; otherwise the remaining rounds would only add anchors
    // made from no data.
    for (std::size_t i = 0; i < count && in.remaining_bytes() > 0; ++i) {
        std::string target =
            in.ConsumeBool() ? std::string(kTargets[in.ConsumeIntegralInRange<std::size_t>(0, 5)])
                             : in.ConsumeRandomLengthString(300);
        std::string text;
        if (in.ConsumeBool() && !c.doc.Bytes.empty()) {
            // The last valid start is size - 1, hence the check for an empty document. A length
            // past the end is clipped by substr.
            std::size_t from = in.ConsumeIntegralInRange<std::size_t>(0, c.doc.Bytes.size() - 1);
            std::size_t length = in.ConsumeIntegralInRange<std::size_t>(0, 256);
            text = c.doc.Bytes.substr(from, length);
        } else {
            text = in.ConsumeRandomLengthString(300);
        }
        c.anchors.Append(target, text);
    }
    return c;
}

// Appends in list order, so a record copied into an empty list keeps its index. The heading check
// relies on this to match records between two lists.
inline void CopyList(const AnchorList& from, AnchorList& to) {
    for (std::size_t i = 0; i < from.Count(); ++i) {
        to.Append(from.At(i));
    }
}

}  // namespace tagloom::fuzz
