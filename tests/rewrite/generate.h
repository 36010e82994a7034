/*
 * Builds pseudo-random pages and anchor lists for comparing two implementations on the same input.
 * Document and Fill both draw words from Word and long runs from LongText, which is why the texts
 * of a list often occur in a page. All choices come from one generator seeded in the constructor,
 * so the order of calls is part of what a seed means. A failing seed can be replayed with the same
 * calls and the same standard library, whose distributions may differ from another's.
 */
#pragma once
// Random documents and anchor lists that make the scans' paths meet: tags, anchor
// elements named and not, headings, overlapping and repeated texts, texts of 1 and 255
// bytes, stray "<" and ">" and bytes 0, end tags with blanks before ">", elements whose
// content is no markup, and line breaks inside headings.

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "anchors/anchor_list.h"

namespace tagloom::generate {

// Holds nothing but the generator; pages and lists are handed to the caller.
class Maker {
  public:
    explicit Maker(std::uint32_t seed) : rng_(seed) {}

    // Gives 0 to n - 1. n must be at least 1: for 0 the upper bound would wrap round to the
    // largest size_t.
    std::size_t Below(std::size_t n) {
        return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng_);
    }
    // True once in n draws on average; n must be at least 1 here too.
    bool OneIn(std::size_t n) { return Below(n) == 0; }

    // A short run of text over a few letters, so texts overlap and repeat often.
    std::string Word() {
        // Chosen to collide: "Intro" begins "Introduction", "net" ends "Internet", and "HTML" and
        // "html" differ in case alone.
        static const char* const kWords[] = {"a",        "ab",    "ba",           "net",
                                             "Internet", "Intro", "Introduction", "HTML",
                                             "html",     "x",     "aaa"};
        std::string w = kWords[Below(std::size(kWords))];
        // The extra letter makes near misses and new overlaps, such as "ab" turning into "aba",
        // which also contains "ba".
        if (OneIn(4)) {
            w += static_cast<char>('a' + Below(3));
        }
        return w;
    }

    // Gives 254, 255 or 256 bytes, on both sides of the longest text that can match.
    std::string LongText() {
        return std::string(OneIn(2) ? 255 : 254, 'a') + (OneIn(2) ? "" : "b");
    }

    // The number of pieces is an upper limit, since some rounds add nothing.
    std::string Document(std::size_t pieces) {
        // Unfinished pieces such as "<A " and "</" join with whatever comes next.
        static const char* const kTags[] = {"<P>",
                                            "</P>",
                                            "<B>",
                                            "</B>",
                                            "<A HREF=\"y.htm\">",
                                            "</A>",
                                            "<A NAME=\"intro\">",
                                            "<a\r\nname = \"Net\">",
                                            "<A>",
                                            "</a>",
                                            "<H1>",
                                            "</H1>",
                                            "<h2 ALIGN=CENTER>",
                                            "</h2>",
                                            "<HR>",
                                            "<HEAD>",
                                            "<",
                                            ">",
                                            "</",
                                            "<A ",
                                            "<A NAME=x>",
                                            "</ABBR>",
                                            "<A\tNAME=\"page\">",
                                            "\r\n",
                                            " ",
                                            "<TITLE>",
                                            "</title>",
                                            "<script type=\"x\">",
                                            "</SCRIPT >",
                                            "<Style/>",
                                            "</styles",
                                            "<textarea\n",
                                            "</A\r\n>",
                                            "</a >",
                                            "\t"};
        std::string doc;
        for (std::size_t i = 0; i < pieces; ++i) {
            // Of 20 kinds, 9 give a word, 9 a tag, one a long run or a random byte, and the last
            // mostly nothing.
            std::size_t kind = Below(20);
            if (kind < 9) {
                doc += Word();
            } else if (kind < 18) {
                doc += kTags[Below(std::size(kTags))];
            } else if (kind == 18) {
                doc += OneIn(3) ? LongText() : std::string(1, static_cast<char>(Below(256)));
            } else if (OneIn(8)) {
                // Kept rare because the placement scans stop at the first zero byte and would
                // leave the rest of the page untested.
                doc.push_back('\0');
            }
        }
        return doc;
    }

    void Fill(AnchorList& anchors, std::size_t count) {
        // Some match names in Document's tags: NAME "intro" upper-cased gives "page.htm#INTRO",
        // while "page.htm#intro" differs in case.
        static const char* const kTargets[] = {
            "",      "page.htm#INTRO", "page.htm#intro", "terms.htm#HTML",
            "x.htm", "a.htm#b#c",      "page.htm#NET",   "page.htm#PAGE"};
        for (std::size_t i = 0; i < count; ++i) {
            std::string text = OneIn(10) ? LongText() : OneIn(12) ? "" : Word();
            // Can also lengthen a long text or fill an empty one.
            if (OneIn(6)) {
                text += Word();
            }
            anchors.Append(Anchor{kTargets[Below(std::size(kTargets))], text});
        }
    }

  private:
    // An added or removed draw changes everything generated after it.
    std::mt19937 rng_;
};

}  // namespace tagloom::generate
