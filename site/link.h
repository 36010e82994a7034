#pragma once
// Where a link of a page leads on this machine, resolved as a browser resolves a URL
// against its page, with a path that starts with "/" under the site's root folder.

#include <optional>
#include <string>
#include <string_view>

namespace tagloom::site {

// What the links of one page resolve against.
struct LinkBase {
    std::string Root;        // the folder of paths that start with "/": absolute, normalized
    std::string Document;    // the page (or its base element's target): absolute, normalized
    bool Elsewhere = false;  // a base element leads off this machine: so do relative links
};

struct ResolvedLink {
    // False for a scheme other than file: or a host: such a link is not checked.
    bool Local = false;
    // Absolute, dot segments removed, percent-escapes decoded, the query dropped. A path
    // that ends in "/" names a folder.
    std::string Path;
    std::optional<std::string> Fragment;  // what follows "#", as written
};

ResolvedLink ResolveLink(std::string_view link, const LinkBase& base);

// The base a page's links resolve against once its base element's href is taken in.
LinkBase Rebase(const LinkBase& page, std::string_view baseHref);

// `path` with "." and ".." segments and repeated "/" removed; ".." stops at the top. A
// path that does not start with "/" is taken as if it did. A last segment of "." or ".."
// leaves a trailing "/".
std::string NormalizePath(std::string_view path);

// Percent-escapes decoded; a "%" without two hex digits stays as it is.
std::string PercentDecode(std::string_view text);

// A fragment as a page's ids are matched against it: percent-decoded, then read as UTF-8,
// each byte sequence that is not UTF-8 made U+FFFD.
std::string DecodeFragment(std::string_view fragment);

}  // namespace tagloom::site
