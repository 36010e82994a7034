// Links resolved as a browser resolves them against their page, under the site's root.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "site/link.h"
#include "site/nearest.h"

namespace tagloom::site {
namespace {

// Links starting with "/" resolve under the first path, others against the folder of the second.
const LinkBase kPage{"/srv/site", "/srv/site/docs/page.html", false};

// A rooted path cannot climb above the site's root, but a relative one can: five steps up from
// /srv/site/docs pass the root and stop at "/", giving /etc/x. A query is dropped and escapes in
// the path are decoded. "a:b.html" has a scheme, while "1a:b.html" is a file name because a scheme
// starts with a letter.
TEST(ResolveLink, ResolvesAsABrowserDoes) {
    struct Case {
        const char* Link;
        const char* Path;  // nullptr: not checked
        // Still escaped, as in "y%20z"; decoding is left to DecodeFragment.
        std::optional<std::string> Fragment;
    } cases[] = {
        {"other.html", "/srv/site/docs/other.html", std::nullopt},
        {"../img/a.png", "/srv/site/img/a.png", std::nullopt},
        {"/top.html#x", "/srv/site/top.html", "x"},
        {"/../../above.html", "/srv/site/above.html", std::nullopt},
        {"../../../../../etc/x", "/etc/x", std::nullopt},
        {"#here", "/srv/site/docs/page.html", "here"},
        {"", "/srv/site/docs/page.html", std::nullopt},
        {"?q=1#f", "/srv/site/docs/page.html", "f"},
        {"a%20b.html?x#y%20z", "/srv/site/docs/a b.html", "y%20z"},
        {"sub/", "/srv/site/docs/sub/", std::nullopt},
        {"sub/..", "/srv/site/docs/", std::nullopt},
        {"./x/./y/../z.html", "/srv/site/docs/x/z.html", std::nullopt},
        {"  \tsp\nlit.html ", "/srv/site/docs/split.html", std::nullopt},
        {"back\\slash.html", "/srv/site/docs/back/slash.html", std::nullopt},
        {"file:///tmp/f.html#a", "/tmp/f.html", "a"},
        {"FILE://localhost/tmp/g.html", "/tmp/g.html", std::nullopt},
        {"file:near.html", "/srv/site/docs/near.html", std::nullopt},
        {"//localhost/rooted.html", "/srv/site/rooted.html", std::nullopt},
        {"http://example.org/", nullptr, std::nullopt},
        {"HTTPS://example.org/a#b", nullptr, "b"},
        {"mailto:someone@example.org", nullptr, std::nullopt},
        {"javascript:void(0)", nullptr, std::nullopt},
        {"data:text/html,hi", nullptr, std::nullopt},
        {"//cdn.example.org/lib.js", nullptr, std::nullopt},
        {"file://server/share/x.html", nullptr, std::nullopt},
        {"a:b.html", nullptr, std::nullopt},
        {"1a:b.html", "/srv/site/docs/1a:b.html", std::nullopt},
    };
    for (const Case& c : cases) {
        ResolvedLink resolved = ResolveLink(c.Link, kPage);
        // A null path also states that the link must not count as local.
        EXPECT_EQ(resolved.Local, c.Path != nullptr) << c.Link;
        if (c.Path != nullptr) {
            EXPECT_EQ(resolved.Path, c.Path) << c.Link;
        }
        // Checked for links elsewhere too, since they keep their fragment.
        EXPECT_EQ(resolved.Fragment, c.Fragment) << c.Link;
    }
}

TEST(ResolveLink, FollowsTheBaseElement) {
    LinkBase sub = Rebase(kPage, "../sub/");
    EXPECT_EQ(ResolveLink("x.html", sub).Path, "/srv/site/sub/x.html");
    // With a base set, a bare fragment refers to the base and no longer to the page itself.
    EXPECT_EQ(ResolveLink("#f", sub).Path, "/srv/site/sub/");
    EXPECT_EQ(ResolveLink("/y.html", sub).Path, "/srv/site/y.html");
    LinkBase away = Rebase(kPage, "https://example.org/");
    EXPECT_FALSE(ResolveLink("x.html", away).Local);
    // Once the base is on another host even a bare fragment leaves the site; only a link with its
    // own file scheme stays local.
    EXPECT_FALSE(ResolveLink("#f", away).Local);
    EXPECT_TRUE(ResolveLink("file:///tmp/x.html", away).Local);
}

TEST(DecodeFragment, DecodesEscapesAsUtf8) {
    EXPECT_EQ(DecodeFragment("caf%C3%A9"), "caf\xC3\xA9");
    // An escape that is cut short or has no hex digits stays as written, and decoding goes on
    // after it.
    EXPECT_EQ(DecodeFragment("a%2"), "a%2");
    EXPECT_EQ(DecodeFragment("100%"), "100%");
    EXPECT_EQ(DecodeFragment("%zz%41"), "%zzA");
    // Not UTF-8: each broken sequence is one U+FFFD.
    EXPECT_EQ(DecodeFragment("caf%E9"), "caf\xEF\xBF\xBD");
    // E2 82 begins a valid three-byte character, so the two bytes together become one replacement.
    EXPECT_EQ(DecodeFragment("%E2%82x"), "\xEF\xBF\xBDx");
    // ED may not be followed by A0, as that would encode a surrogate, so each of the three bytes
    // is replaced on its own.
    EXPECT_EQ(DecodeFragment("%ED%A0%80"), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST(NearestTarget, PrefersOtherLetterCaseThenTheNearestWithinTwoEdits) {
    std::vector<std::string> names = {"install", "Usage", "caf\xC3\xA9", "options"};
    EXPECT_EQ(NearestTarget("usage", names), "Usage");
    EXPECT_EQ(NearestTarget("instal", names), "install");
    EXPECT_EQ(NearestTarget("opt1ons", names), "options");
    EXPECT_EQ(NearestTarget("cafe", names), "caf\xC3\xA9");  // one character, two bytes
    // "options" is three insertions away, one more than allowed.
    EXPECT_EQ(NearestTarget("opts", names), std::nullopt);
    EXPECT_EQ(NearestTarget("x", {}), std::nullopt);
    // Of two as near, the first in the page.
    EXPECT_EQ(NearestTarget("ab", {"xb", "ax"}), "xb");
}

}  // namespace
}  // namespace tagloom::site
