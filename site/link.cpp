/*
 * Turns the text of a link into a path on this machine and a fragment, without touching the file
 * system. ResolveLink cleans the text, cuts off fragment, query, scheme and host in that order,
 * and then decodes and normalizes the path that is left. Rebase runs a base element's href through
 * the same steps, and its result serves as the base for the page's other links. DecodeFragment is
 * left to the caller, because a fragment is first matched as written.
 */
#include "site/link.h"

#include <cstddef>
#include <vector>

#include "base/bytes.h"

namespace tagloom::site {

namespace {

bool IsAsciiAlpha(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsSchemeByte(char c) {
    return IsAsciiAlpha(c) || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    // Folding leaves one range to test for both cases: "f" becomes "F" and gives 15.
    c = static_cast<char>(FoldUpper(static_cast<unsigned char>(c)));
    return (c >= 'A' && c <= 'F') ? c - 'A' + 10 : -1;
}

// A URL as written in an attribute, as the URL parser first cleans it: leading and
// trailing spaces and control bytes cut, tabs and line breaks dropped everywhere.
std::string Clean(std::string_view link) {
    // The cast matters: where char is signed, the bytes of non-ASCII characters are negative and
    // would be cut as if they were control bytes.
    while (!link.empty() && static_cast<unsigned char>(link.front()) <= ' ') {
        link.remove_prefix(1);
    }
    while (!link.empty() && static_cast<unsigned char>(link.back()) <= ' ') {
        link.remove_suffix(1);
    }
    std::string clean;
    clean.reserve(link.size());
    for (char c : link) {
        if (c != '\t' && c != '\n' && c != '\r') {
            clean += c;
        }
    }
    return clean;
}

// The length of the scheme with its ":" at the start of `link`, or 0 when there is none.
std::size_t SchemeLength(std::string_view link) {
    if (link.empty() || !IsAsciiAlpha(link[0])) {
        return 0;
    }
    for (std::size_t i = 1; i < link.size(); ++i) {
        if (link[i] == ':') {
            return i + 1;
        }
        // A byte that cannot be in a scheme ends the search, so the colon in "docs/a:b" is part of
        // the path. "mailto:x" gives 7, and "page.html" gives 0 for want of a colon.
        if (!IsSchemeByte(link[i])) {
            return 0;
        }
    }
    return 0;
}

// The folder part of a normalized absolute path, with its trailing "/".
std::string_view FolderOf(std::string_view path) {
    std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? std::string_view("/") : path.substr(0, slash + 1);
}

// The length of the well-formed UTF-8 character at `text[at]`, or 0 with `bad` set to
// the length of the broken sequence there (the bytes that began it well), at least 1.
std::size_t Utf8Length(std::string_view text, std::size_t at, std::size_t& bad) {
    // Past the end this gives 0, which is below every range for a following byte, so a character
    // cut short at the end fails like any other broken one.
    auto byte = [&](std::size_t i) {
        return at + i < text.size() ? static_cast<unsigned char>(text[at + i]) : 0u;
    };
    unsigned char lead = byte(0);
    std::size_t length = 0;
    // These bounds are for the second byte alone. They are narrowed after E0 and F0 to refuse
    // overlong forms, after ED to refuse surrogates, and after F4 to stay within U+10FFFF.
    unsigned low = 0x80;
    unsigned high = 0xBF;
    if (lead < 0x80) {
        return 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        bad = 1;
        return 0;
    }
    for (std::size_t i = 1; i < length; ++i) {
        unsigned c = byte(i);
        if (c < (i == 1 ? low : 0x80) || c > (i == 1 ? high : 0xBF)) {
            bad = i;
            return 0;
        }
    }
    return length;
}

}  // namespace

std::string NormalizePath(std::string_view path) {
    std::vector<std::string_view> segments;
    bool folder = false;
    std::size_t at = 0;
    // The "<=" gives one more pass after a final "/", with an empty last segment that sets folder.
    // So "/a//b/../c/" keeps the segments a and c and becomes "/a/c/".
    while (at <= path.size()) {
        std::size_t slash = path.find('/', at);
        std::size_t end = slash == std::string_view::npos ? path.size() : slash;
        std::string_view segment = path.substr(at, end - at);
        bool last = end == path.size();
        if (segment == "..") {
            if (!segments.empty()) {
                segments.pop_back();
            }
            folder = last;
        } else if (segment == "." || segment.empty()) {
            folder = last && (segment == "." || !segments.empty() || at > 0);
        } else {
            segments.push_back(segment);
            folder = false;
        }
        at = end + 1;
    }
    std::string normal;
    for (std::string_view segment : segments) {
        normal += '/';
        normal += segment;
    }
    if (folder || normal.empty()) {
        normal += '/';
    }
    return normal;
}

std::string PercentDecode(std::string_view text) {
    std::string decoded;
    decoded.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        int high = 0;
        int low = 0;
        // Decoded output is not read again: "%2541" becomes "%41", not "A". The tests run left to
        // right, so low is read only once high is known to be a digit.
        if (text[i] == '%' && i + 2 < text.size() && (high = HexValue(text[i + 1])) >= 0 &&
            (low = HexValue(text[i + 2])) >= 0) {
            decoded += static_cast<char>(high * 16 + low);
            i += 2;
        } else {
            decoded += text[i];
        }
    }
    return decoded;
}

std::string DecodeFragment(std::string_view fragment) {
    std::string bytes = PercentDecode(fragment);
    std::string text;
    text.reserve(bytes.size());
    for (std::size_t at = 0; at < bytes.size();) {
        std::size_t bad = 0;
        std::size_t length = Utf8Length(bytes, at, bad);
        if (length > 0) {
            text.append(bytes, at, length);
            at += length;
        } else {
            // One U+FFFD stands for the whole broken sequence: "%E2%82x" gives a single one and
            // then "x". bad is at least 1, so the loop always moves on.
            text += "\xEF\xBF\xBD";
            at += bad;
        }
    }
    return text;
}

ResolvedLink ResolveLink(std::string_view link, const LinkBase& base) {
    ResolvedLink resolved;
    std::string clean = Clean(link);
    std::string_view rest = clean;
    // The fragment goes first, since a "?" after the "#" belongs to it. A link that ends in "#"
    // gets an empty fragment, which differs from none.
    if (std::size_t hash = rest.find('#'); hash != std::string_view::npos) {
        resolved.Fragment = std::string(rest.substr(hash + 1));
        rest = rest.substr(0, hash);
    }
    if (std::size_t question = rest.find('?'); question != std::string_view::npos) {
        rest = rest.substr(0, question);
    }
    bool fileScheme = false;
    if (std::size_t scheme = SchemeLength(rest); scheme > 0) {
        if (!EqualFolded(rest.substr(0, scheme), "file:")) {
            return resolved;
        }
        fileScheme = true;
        rest.remove_prefix(scheme);
    }
    // A browser reads "\" in such a URL's path as "/".
    std::string path(rest);
    // Done before percent-decoding, so only a "\" written as such becomes a separator; one that
    // comes from "%5C" stays.
    for (char& c : path) {
        if (c == '\\') {
            c = '/';
        }
    }
    // What a path from "/" is under: the root folder, written without its trailing "/".
    std::string_view under = base.Root;
    // A root of "/" becomes empty here, which keeps "/x" from turning into "//x" when the two are
    // joined.
    if (!under.empty() && under.back() == '/') {
        under.remove_suffix(1);
    }
    if (path.size() >= 2 && path[0] == '/' && path[1] == '/') {
        std::size_t end = path.find('/', 2);
        std::string_view host =
            std::string_view(path).substr(2, end == std::string::npos ? end : end - 2);
        if (!host.empty() && !EqualFolded(host, "localhost")) {
            return resolved;
        }
        // Cuts the slashes and the host: "//localhost/a" becomes "/a", and "///x" becomes "/x".
        path.erase(0, end == std::string::npos ? path.size() : end);
        if (path.empty()) {
            path = "/";
        }
        if (fileScheme) {
            under = {};  // file:///x is /x on this machine
        }
    } else if (base.Elsewhere) {
        return resolved;
    }
    // Decoded only after the host is split off, but before NormalizePath, so "%2e%2e" works as a
    // ".." segment.
    std::string decoded = PercentDecode(path);
    if (decoded.empty()) {
        // "#part" or "?q" alone leads to the document itself; joined like a relative path it would
        // lead to the document's folder.
        resolved.Path = base.Document;
    } else if (decoded[0] == '/') {
        // Normalized before the root is put in front, so ".." stops at the root: with the root
        // "/srv", "/../x" gives "/srv/x".
        resolved.Path = std::string(under) + NormalizePath(decoded);
    } else {
        resolved.Path = NormalizePath(std::string(FolderOf(base.Document)) + decoded);
    }
    resolved.Local = true;
    return resolved;
}

LinkBase Rebase(const LinkBase& page, std::string_view baseHref) {
    ResolvedLink target = ResolveLink(baseHref, page);
    LinkBase base = page;
    if (!target.Local) {
        base.Elsewhere = true;
    } else {
        // Later links use the folder of this path, so the final "/" counts: for a page in "/srv",
        // the href "sub/" makes "x" resolve to "/srv/sub/x", but "sub" leaves it at "/srv/x".
        base.Document = target.Path;
    }
    return base;
}

}  // namespace tagloom::site
