/*
 * Two scanners turn a document into hits, each a position and length tied to an anchor record, and
 * a writer copies the document with a named anchor at every hit and links between repeated ones.
 * One scanner looks for texts the list already holds; the other reads headings and adds records
 * for new ones. The auto-linker needs no hits: in one pass it copies the document and inserts
 * links after the texts it recognises. Hits point into the anchor list, which must outlive them,
 * and the writer needs them in rising order without overlaps.
 */
#pragma once
// The rewriting loops written out plainly, trying every anchor at every byte. The shipped
// engines index the texts instead; tests, fuzzers and benchmarks hold them to these.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "anchors/anchor_list.h"
#include "base/bytes.h"
#include "base/document_buffer.h"
#include "base/sink.h"
#include "rewrite/anchored_writer.h"
#include "rewrite/hit_list.h"
#include "rewrite/placement_scan.h"

namespace tagloom::reference {

inline std::string_view UpToZero(const DocumentBuffer& doc) {
    std::string_view all = doc.View();
    // Without a zero byte find gives npos, the largest size_t, so the smaller value is the whole
    // size.
    return all.substr(0, std::min(all.size(), all.find('\0')));
}

// The end of a TITLE, SCRIPT, STYLE or TEXTAREA element whose start tag's "<" is at `lt`:
// just past the ">" after the next "</" + its name, or the end of the text; npos for any
// other tag.
inline std::size_t RawEnd(std::string_view text, std::size_t lt) {
    std::string name;
    std::size_t i = lt + 1;
    for (; i < text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (IsBlank(c) || c == '>' || c == '/') {
            break;
        }
        name.push_back(static_cast<char>(FoldUpper(c)));
    }
    if (name != "TITLE" && name != "SCRIPT" && name != "STYLE" && name != "TEXTAREA") {
        return std::string_view::npos;
    }
    std::string end = "</" + name;
    // The search starts where the name stopped, so an end tag spelled inside the start tag's
    // attributes counts too. Nothing is asked of the byte after the name: "</TITLEX>" also ends a
    // TITLE.
    for (; i + end.size() <= text.size(); ++i) {
        bool same = true;
        for (std::size_t j = 0; j < end.size(); ++j) {
            same = same && FoldUpper(static_cast<unsigned char>(text[i + j])) ==
                               static_cast<unsigned char>(end[j]);
        }
        if (same) {
            for (std::size_t k = i + end.size(); k < text.size(); ++k) {
                if (text[k] == '>') {
                    return k + 1;
                }
            }
            break;
        }
    }
    return text.size();
}

// Finds record texts outside tags and outside the content of "<A ...>" elements. A match moves the
// position past its whole text, so hits come out in rising order and never overlap.
inline void ScanAnchorTexts(const DocumentBuffer& doc, const AnchorList& anchors, HitList& hits) {
    std::string_view text = UpToZero(doc);
    // Reads as zero past the end, so the look-ahead of one or two bytes needs no bounds checks.
    auto at = [&](std::size_t i) -> unsigned char {
        return i < text.size() ? static_cast<unsigned char>(text[i]) : 0;
    };
    enum { Text, InTag, InAnchorTag, InAnchorContent } state = Text;
    std::size_t pos = 0;
    while (pos < text.size()) {
        unsigned char c = at(pos);
        if (state == Text) {
            // The blank is required: "<ABBR>" and a bare "<A>" are ordinary tags, and the text
            // after them is still searched.
            if (c == '<' && FoldUpper(at(pos + 1)) == 'A' && IsBlank(at(pos + 2))) {
                pos += 3;
                state = InAnchorTag;
            } else if (c == '<' && RawEnd(text, pos) != std::string_view::npos) {
                pos = RawEnd(text, pos);
            } else if (c == '<') {
                pos += 1;
                state = InTag;
            } else {
                bool matched = false;
                // Runs from the last record to the first and stops at the first match, so of
                // several texts starting here the latest in the list wins, not the longest. A text
                // that itself starts with "<" never matches, because that byte is always taken as
                // a tag.
                for (std::size_t i = anchors.Count(); i-- > 0;) {
                    const AnchorRecord& anchor = anchors.At(i);
                    if (!anchor.Text().empty() && text.substr(pos).starts_with(anchor.Text())) {
                        hits.push_back({&anchor, static_cast<std::uint32_t>(pos),
                                        static_cast<std::uint32_t>(anchor.Text().size())});
                        pos += anchor.Text().size();
                        matched = true;
                        break;
                    }
                }
                if (!matched) {
                    pos += 1;
                }
            }
        } else if (state == InTag || state == InAnchorTag) {
            if (c == '>') {
                state = state == InTag ? Text : InAnchorContent;
            }
            pos += 1;
        } else if (c == '<' && at(pos + 1) == '/' && FoldUpper(at(pos + 2)) == 'A') {
            // Blanks may stand before the ">", so "</A >" closes the anchor while "</ABBR>" does
            // not and leaves its content unsearched.
            std::size_t end = pos + 3;
            while (end < text.size() && IsBlank(at(end))) {
                ++end;
            }
            if (at(end) == '>' && end < text.size()) {
                pos = end + 1;
                state = Text;
            } else {
                pos += 1;
            }
        } else {
            pos += 1;
        }
    }
}

// States 0 to 4 find a heading's start tag, 5 reads its content, 6 and 7 step over tags inside it,
// and 8 and 9 recognise the end tag. For "<H1>My <B>x</B></H1>" the target collects the prefix and
// "My_x", while the text is cut from bytes 4 to 15, "My <B>x</B>", inner tags included.
inline AppendTally ScanHeadings(const DocumentBuffer& doc, std::string_view prefix,
                                AnchorList& anchors, HitList& hits) {
    std::string_view text = UpToZero(doc);
    AppendTally result;
    std::string target(prefix);
    std::size_t start = 0;
    std::size_t end = 0;
    int state = 0;
    for (std::size_t pos = 0; pos < text.size(); ++pos) {
        unsigned char c = static_cast<unsigned char>(text[pos]);
        bool h = FoldUpper(c) == 'H';
        switch (state) {
            case 0:
                state = c == '<' ? 1 : 0;
                break;
            case 1:
                state = h ? 3 : 2;
                break;
            case 2:
                state = c == '>' ? 0 : 2;
                break;
            case 3:
                // Only a digit after the H makes a heading; "<HR>" and "<HTML>" are passed over as
                // other tags.
                state = (c >= '0' && c <= '9') ? 4 : 2;
                break;
            case 4:
                if (c == '>') {
                    start = pos + 1;
                    state = 5;
                }
                break;
            case 5:
                if (c == '<') {
                    // Set again at every "<" in the content, so when the heading closes it marks
                    // the "<" of the end tag and not that of an inner tag.
                    end = pos;
                    state = 6;
                } else {
                    target.push_back(IsBlank(c) ? '_' : static_cast<char>(c));
                }
                break;
            case 6:
                state = c == '/' ? 8 : 7;
                break;
            case 7:
                state = c == '>' ? 5 : 7;
                break;
            case 8:
                // The level is not compared, so any end tag starting with H closes the heading.
                state = h ? 9 : 7;
                break;
            case 9:
                if (c == '>') {
                    std::string written = Cut(text.substr(start, end - start));
                    // Control bytes are dropped from the text that is looked up and stored, but
                    // the hit keeps the length of the bytes as written, since the writer copies
                    // that many from the document.
                    std::string t;
                    for (char b : written) {
                        if (!IsControl(static_cast<unsigned char>(b))) {
                            t.push_back(b);
                        }
                    }
                    const AnchorRecord* found = nullptr;
                    // There is no early exit, so the last record with an equal text is taken, the
                    // same preference as in ScanAnchorTexts. An empty text matches nothing and
                    // goes on to Append.
                    for (std::size_t i = 0; i < anchors.Count(); ++i) {
                        if (!anchors.At(i).Text().empty() && anchors.At(i).Text() == t) {
                            found = &anchors.At(i);
                        }
                    }
                    if (found == nullptr) {
                        if (anchors.Append(Anchor{Cut(target), t})) {
                            // Earlier hits already hold pointers into this list, so records must
                            // keep their addresses while it grows.
                            found = &anchors.At(anchors.Count() - 1);
                            ++result.Added;
                        } else {
                            ++result.Refused;
                        }
                    }
                    // A refused heading leaves no hit and so is copied unchanged by the writer.
                    if (found != nullptr) {
                        hits.push_back({found, static_cast<std::uint32_t>(start),
                                        static_cast<std::uint32_t>(written.size())});
                    }
                    target.assign(prefix);
                    state = 0;
                }
                break;
        }
    }
    return result;
}

// The writer with the chain of every hit looked up by walking the whole list.
inline void WriteAnchoredDocument(const DocumentBuffer& doc, const HitList& hits,
                                  std::string_view linkText, std::string_view stamp,
                                  std::string& out) {
    std::string_view bytes = doc.View();
    std::size_t cursor = 0;
    for (std::size_t k = 0; k < hits.size(); ++k) {
        const AnchorRecord& x = *hits[k].AnchorRef;
        bool repeat = false;
        std::size_t successor = hits.size();
        for (std::size_t j = 0; j < hits.size(); ++j) {
            // Compared by address: two records with equal texts make two separate chains.
            if (hits[j].AnchorRef == &x) {
                repeat = repeat || j < k;
                if (j > k && successor == hits.size()) {
                    successor = j;
                }
            }
        }
        std::string fragment(AnchorFragment(x));
        std::string wrapped(bytes.substr(hits[k].Position, hits[k].Length));
        // The subtraction is unsigned, so a hit starting before the cursor would wrap round and
        // copy far too much; this is why the hits must be sorted and apart.
        out.append(bytes.substr(cursor, hits[k].Position - cursor));
        out += "\r\n<A NAME=\"";
        if (repeat) {
            out += OccurrenceName(stamp, k) + "\"></A>\r\n" + wrapped;
        } else {
            out += fragment + "\">" + wrapped + "</A>\r\n";
        }
        if (repeat || successor < hits.size()) {
            out += "\r\n<A HREF=\"#";
            out += successor < hits.size() ? OccurrenceName(stamp, successor) : fragment;
            out += "\">" + std::string(linkText) + "</A>\r\n";
        }
        cursor = hits[k].Position + wrapped.size();
    }
    // Copies the rest, including anything after a zero byte where the scanners stopped.
    out.append(bytes.substr(cursor));
}

// States 1 to 14 read tags, with 3 to 8 matching NAME=" letter by letter and 9 collecting its
// value; 15 to 19 handle the content and end tag of an anchor. Text is matched only in states 0
// and 15.
inline std::uint64_t AutoLink(const DocumentBuffer& doc, const AnchorList& anchors,
                              std::string_view prefix, std::string_view linkText,
                              std::string& out) {
    std::string currentTarget;
    std::string recentText;
    std::vector<const AnchorRecord*> pendingLinks;
    std::uint64_t linksAdded = 0;
    int state = 0;
    auto read = [&](char c) {
        // Keeps the last 255 bytes of text, so a longer anchor text never matches. Tags do not
        // clear it: "Foo<B>bar</B>" still completes "Foobar".
        if (recentText.size() == 255) {
            recentText.erase(0, 1);
        }
        recentText.push_back(c);
        for (std::size_t i = 0; i < anchors.Count(); ++i) {
            const AnchorRecord& a = anchors.At(i);
            // Skips a record whose target is the anchor being read, so that an anchor does not
            // link to itself. Every other record whose text ends at this byte is queued, in list
            // order.
            if (!a.Target().empty() && a.Target() != currentTarget && !a.Text().empty() &&
                std::string_view(recentText).ends_with(a.Text())) {
                pendingLinks.push_back(&a);
            }
        }
    };
    auto flush = [&] {
        for (const AnchorRecord* a : pendingLinks) {
            out += "\r\n<A HREF=\"" + std::string(a->Target()) + "\">" + std::string(linkText) +
                   "</A>\r\n";
            ++linksAdded;
        }
        pendingLinks.clear();
    };
    const std::string_view name = "NAME=\"";
    std::string_view bytes = doc.View();
    for (std::size_t pos = 0; pos < bytes.size(); ++pos) {
        char c = bytes[pos];
        if (c == '<' && (state == 0 || state == 15) && RawEnd(bytes, pos) != std::string_view::npos) {
            std::size_t end = RawEnd(bytes, pos);
            out.append(bytes.substr(pos, end - pos));
            // The loop adds one, so the next byte read is the first after the element. Its content
            // is copied but never reaches the matcher.
            pos = end - 1;
            continue;
        }
        out.push_back(c);
        unsigned char u = FoldUpper(static_cast<unsigned char>(c));
        bool blank = IsBlank(static_cast<unsigned char>(c));
        if (state == 0) {
            if (c == '<') {
                state = 1;
            } else {
                read(c);
                flush();
            }
        } else if (state == 1) {
            state = u == 'A' ? 2 : 14;
        } else if (state == 2) {
            state = blank ? 3 : 14;
        } else if (state >= 3 && state <= 8) {
            // A blank keeps the state, so NAME = "x" is accepted. Any other mismatch gives up on
            // the name, which is therefore seen only as the tag's first attribute and only in
            // quotes.
            if (u == static_cast<unsigned char>(name[state - 3])) {
                state += 1;
            } else if (c == '>') {
                state = 15;
            } else if (!blank) {
                state = 13;
            }
        } else if (state == 9) {
            if (c == '"') {
                currentTarget = Cut(std::string(prefix) + currentTarget);
                state = 13;
            } else {
                currentTarget = Cut(currentTarget + static_cast<char>(u));
            }
        } else if (state == 13) {
            state = c == '>' ? 15 : 13;
        } else if (state == 14) {
            state = c == '>' ? 0 : 14;
        } else if (state == 15) {
            if (c == '<') {
                state = 16;
            } else {
                read(c);
            }
        } else if (state == 16) {
            state = c == '/' ? 18 : c == '>' ? 15 : 17;
        } else if (state == 17) {
            state = c == '>' ? 15 : 17;
        } else if (state == 18) {
            state = u == 'A' ? 19 : c == '>' ? 15 : 17;
        } else if (state == 19 && c == '>') {
            // Links found inside the anchor wait until its end tag has been copied, so that no
            // link is nested in another. Those of an anchor that is never closed are not written.
            flush();
            currentTarget.clear();
            state = 0;
        }
    }
    return linksAdded;
}

}  // namespace tagloom::reference
