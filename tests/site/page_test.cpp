// Links and targets as a browser reads them out of every shape HTML allows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "site/page.h"

namespace tagloom::site {
namespace {

// Keeps the order and any repeats of what ReadPage gives, so a comparison with an expected list
// also fails on a link that is out of place or counted twice.
std::vector<std::string> LinksOf(const std::string& html) {
    std::vector<std::string> values;
    for (const PageLink& link : ReadPage(html).Links) {
        values.push_back(link.Value);
    }
    return values;
}

std::vector<std::string> TargetsOf(const std::string& html) {
    std::vector<std::string> names;
    for (const PageTarget& target : ReadPage(html).Targets) {
        names.push_back(target.Name);
    }
    return names;
}

using Strings = std::vector<std::string>;

// Compares the whole list for each snippet, so an extra link fails as surely as a missing one. The
// second case shows that values come decoded: "&amp;" in the attribute reads as "&", while the
// query and the fragment stay part of the value.
TEST(ReadPage, TakesTheLinksOfEveryShapeAndNoneOutsideElements) {
    struct Case {
        const char* Html;
        Strings Links;
    } cases[] = {
        {"<a href=plain.htm>x</a><A HREF='single.htm'>y</A><a\nhref = \"double.htm\">",
         {"plain.htm", "single.htm", "double.htm"}},
        {"<a href=\"a.htm?x=1&amp;y=2#f\">", {"a.htm?x=1&y=2#f"}},
        {"<img src=i.png><script src=s.js></script><iframe src=f.htm></iframe>"
         "<embed src=e.swf><video src=v.mp4><source src=s.mp4></video><audio src=a.ogg></audio>"
         "<input type=image src=b.png><area href=m.htm><link rel=stylesheet href=c.css>",
         {"i.png", "s.js", "f.htm", "e.swf", "v.mp4", "s.mp4", "a.ogg", "b.png", "m.htm", "c.css"}},
        {"<!-- <a href=comment.htm> --><script>'<a href=script.htm>'</script>"
         "<style>a{}</style><textarea><a href=text.htm></textarea><title><a href=t.htm></title>",
         {}},
        // As in a browser, a frame counts only in a frameset.
        {"<frameset><frame src=fr.htm></frameset>", {"fr.htm"}},
        {"<p><frame src=ignored.htm>", {}},
        {"<a>no href</a><img alt=x><div href=no.htm>", {}},
        // One start tag is one link, though the parser copies the open element it stands in.
        {"<p><a href=once.htm>one</p>two", {"once.htm"}},
        {"<template><a href=inside.htm></a></template>", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LinksOf(c.Html), c.Links) << c.Html;
    }
}

// An element whose id and name agree gives one target, and one where they differ gives two, the id
// first. An empty id gives none. Names come decoded to UTF-8, so "&eacute;" becomes the two bytes
// C3 A9. A template's own id counts, but the ids inside it do not, just as its links do not.
TEST(ReadPage, TakesEveryIdAndTheNamesOfAElementsOnly) {
    struct Case {
        const char* Html;
        Strings Targets;
    } cases[] = {
        {"<h2 id=intro>I</h2><a name=Old>o</a><div name=notATarget></div><p ID='Up'>",
         {"intro", "Old", "Up"}},
        {"<a id=same name=same></a><a id=one name=two></a>", {"same", "one", "two"}},
        {"<a name=\"caf&eacute;\"></a><span id=\"\"></span>", {"caf\xC3\xA9"}},
        {"<!-- <p id=c> --><script>document.write('<p id=s>')</script><template id=t><p "
         "id=inner></template>",
         {"t"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TargetsOf(c.Html), c.Targets) << c.Html;
    }
}

TEST(ReadPage, PlacesTheStartTagsLessThanSign) {
    // Tabs stop at 1, 9, 17...; a UTF-8 character is one column; CR LF and a lone CR end
    // lines as LF does.
    std::string html =
        "<a href=one>x</a>\n"
        "\t<a href=two>\r\n"
        "caf\xC3\xA9 \t<img src=three>\r"
        "  <img\nsrc=four>";
    PageFacts facts = ReadPage(html);
    // Stops the test on a wrong count, since the loop below would index past the end of a shorter
    // list.
    ASSERT_EQ(facts.Links.size(), 4u);
    struct Expected {
        std::uint32_t Line, Column;
    } expected[] = {{1, 1}, {2, 9}, {3, 9}, {4, 3}};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(facts.Links[i].Place.Line, expected[i].Line) << i;
        EXPECT_EQ(facts.Links[i].Place.Column, expected[i].Column) << i;
    }
}

// A base without an href is passed over rather than taken as an empty base, and later ones with an
// href change nothing. The slash in "href=sub/" belongs to the unquoted value, so it is kept.
TEST(ReadPage, GivesTheFirstBaseWithAnHref) {
    EXPECT_FALSE(ReadPage("<a href=x>").Base);
    EXPECT_EQ(ReadPage("<base target=_top><base href=sub/><base href=other/>").Base, "sub/");
}

// Runs of white space, across tags and from character references such as the form feed, become one
// space, and those at either end go. An element without content gives an empty text.
TEST(ReadPage, GivesEachTargetItsTextWhenAsked) {
    std::string longText(300, 'x');
    std::string accented;
    // 130 characters make 260 bytes, beyond the 255 that a text may hold. The 128th character
    // takes bytes 255 and 256, so it is dropped whole and 127 characters, 254 bytes, remain; a cut
    // at 255 would leave half a character.
    for (int i = 0; i < 130; ++i) {
        accented += "\xC3\xA9";  // two bytes each: byte 255 is the first of one
    }
    std::string html =
        "<h1 id=a>  Intro\t<em>to</em>\n\n it&#x0C; </h1><a name=b></a>"
        "<p id=c>" +
        longText + "</p><p id=d>" + accented + "</p>";
    PageFacts facts = ReadPage(html, WithText::Yes);
    ASSERT_EQ(facts.Targets.size(), 4u);
    EXPECT_EQ(facts.Targets[0].Text, "Intro to it");
    EXPECT_EQ(facts.Targets[1].Text, "");
    EXPECT_EQ(facts.Targets[2].Text, std::string(255, 'x'));
    EXPECT_EQ(facts.Targets[3].Text, accented.substr(0, 254));
    // Without WithText::Yes the target is still found but its text stays empty.
    EXPECT_EQ(ReadPage(html).Targets[0].Text, "");
}

}  // namespace
}  // namespace tagloom::site
