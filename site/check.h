#pragma once
// Checks every local link of a site's pages: that the file it leads to exists, and that a
// fragment it names is a target of that page. Pages are read on several threads at once,
// each page once, and only while its links are taken; what is kept of a page is its
// targets and the links that wait for another page's. The result never depends on the
// number of threads.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "site/page.h"

namespace tagloom::site {

// A page's bytes, or why there are none.
struct PageBytes {
    std::optional<std::string> Bytes;
    int Error = 0;  // errno when there are none; EFBIG for a page too large to read
};
using PageReader = std::function<PageBytes(const std::string& path)>;

struct CheckRequest {
    // HTML files, and folders searched through for *.html and *.htm in any letter case.
    std::vector<std::string> Paths;
    std::string Root;   // the folder of links that start with "/"; empty: the current one
    unsigned Jobs = 0;  // threads; 0: one for each core
};

enum class Reason { MissingFile, MissingFragment };

struct BrokenLink {
    std::string File;  // the page as reached from the path it was found under
    SourcePlace Place;
    std::string Link;  // the attribute's value, decoded
    Reason Why = Reason::MissingFile;
    std::optional<std::string> Suggestion;  // "#" and the target likely meant
};

// A page or folder that could not be read.
struct Unreadable {
    std::string Path;
    int Error = 0;  // errno
};

struct CheckResult {
    std::size_t PagesRead = 0;       // the pages given and the pages read for their targets
    std::size_t LinksChecked = 0;    // links resolved on this machine
    std::size_t LinksElsewhere = 0;  // links with another scheme or a host: not checked
    // In the order of the pages found, then of their start tags.
    std::vector<BrokenLink> Broken;
    std::vector<Unreadable> Failures;  // in the order of the pages found
};

CheckResult CheckSite(const CheckRequest& request, const PageReader& read);

// Whether a file name ends in .html or .htm, in any letter case.
bool IsPageName(std::string_view name);

}  // namespace tagloom::site
