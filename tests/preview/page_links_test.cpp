// What a page loads with it, and which of those are files of its folder tree.
#include "preview/page_links.h"

#include <gtest/gtest.h>

namespace tagloom::preview {
namespace {

using Links = std::vector<std::string>;

// The addresses of the files the browser loads with the page, as the page writes them.
Links Read(std::string_view html) {
    Links links;
    for (const site::PageLink& link : site::ReadPage(html).Links) {
        // A src that is empty or has no value names no file, so the row with src="" and a bare src
        // expects just a&b.png.
        if (link.LoadedWithPage && !link.Value.empty()) {
            links.push_back(link.Value);
        }
    }
    return links;
}

TEST(LoadedWithPage, StylesheetsScriptsAndImagesOnly) {
    struct Case {
        const char* Html;
        Links Expected;
    };
    // An icon counts as loaded with the page, while rel=alternate without stylesheet and a plain
    // anchor do not. Character references are decoded, so a&amp;b&#46;png reads as a&b.png, and of
    // two src attributes the first wins.
    const Case cases[] = {
        {"<link rel=\"stylesheet\" href=\"s.css\"><script src='j.js'></script><img src=p.png>",
         {"s.css", "j.js", "p.png"}},
        {"<LINK REL=\"Alternate StyleSheet\" HREF=a.css /><IMG\nSRC = \"b.png\" >",
         {"a.css", "b.png"}},
        {"<img src=c.png/>", {"c.png/"}},  // an unquoted value takes the slash
        {"<link rel=icon href=i.png><link rel=alternate href=x.htm><a href=y.css>", {"i.png"}},
        {"<!-- <img src=no.png> -- > still --><img src=yes.png>", {"yes.png"}},
        {"<script>if (a<b) s = '<img src=no.png>';</SCRIPT ><img src=yes.png>", {"yes.png"}},
        {"<style>p{background:url(no.png)} </style><img alt=\"a > b\" src=\"q.png\">", {"q.png"}},
        {"<img src=\"a&amp;b&#46;png\"><img src=\"\"><img src>", {"a&b.png"}},
        {"<!DOCTYPE html><?xml x?><img src=one.png src=two.png>", {"one.png"}},
        {"<p>a < b and <img src=c.png", {}},  // the page ends inside the tag
        {"<<img src=d.png>", {"d.png"}},
    };
    for (const Case& c : cases) {
        // Vectors compare element by element, so the links must also come in page order.
        EXPECT_EQ(Read(c.Html), c.Expected) << c.Html;
    }
}

TEST(LinkedFiles, FilesOfThePagesFolderTreeOnly) {
    site::PageFacts page = site::ReadPage(
        "<link rel=stylesheet href=s.css><img src='img/p%20q.png'><img src=../up.png>"
        "<img src=/site/a/abs.png><img src=file:///site/a/f.png><img src=http://x/y.png>"
        "<script src=//cdn/x.js></script><img src='data:image/png;base64,AA'>"
        "<link rel=stylesheet href=' s.css?v=2#x '><img src=file://host/site/a/h.png>"
        "<img src=img/../img/./z.png><img src=./>");
    // The folder is /site/a/. There ../up.png becomes /site/up.png and falls outside, while
    // img/../img/./z.png folds to img/z.png and %20 becomes a space. The second s.css loses its
    // spaces, query and fragment and so equals the first, which is listed once.
    EXPECT_EQ(LinkedFiles("/site/a/page.htm", page),
              (Links{"/site/a/s.css", "/site/a/img/p q.png", "/site/a/abs.png", "/site/a/f.png",
                     "/site/a/img/z.png"}));
}

TEST(LinkedFiles, AgainstThePagesBase) {
    struct Case {
        const char* Html;
        Links Expected;
    };
    // A base ending in a file name resolves like its folder, so sub/x.htm and sub/ both give
    // /site/sub/p.png. The limit stays the page's own folder: /elsewhere/p.png lies outside /site/
    // and is dropped.
    const Case cases[] = {
        {"<base href=sub/><img src=p.png>", {"/site/sub/p.png"}},
        {"<base href=sub/x.htm><img src=p.png>", {"/site/sub/p.png"}},
        {"<base href=http://example.org/><img src=p.png>", {}},
        {"<base href=/elsewhere/><img src=p.png>", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LinkedFiles("/site/page.htm", site::ReadPage(c.Html)), c.Expected) << c.Html;
    }
}

}  // namespace
}  // namespace tagloom::preview
