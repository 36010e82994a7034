#pragma once
// The files a page links that the browser loads with it: stylesheets, scripts and images,
// as the site module's HTML5 reader finds them.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "site/page.h"

namespace tagloom::preview {

// The linked files of a page as paths: those the page's own folder holds, or a folder
// below it, as local files; addresses elsewhere (the web, other folders) are left out.
// `pagePath` is the page's absolute path, `page` what site::ReadPage read of it.
std::vector<std::string> LinkedFiles(const std::string& pagePath, const site::PageFacts& page);

// An address of a page at `pagePath` as the local path it names, or nothing when it names
// none: a relative address, an absolute path or a file: URL, resolved as a browser does
// (site/link.h); percent-escapes read, query and fragment dropped.
std::optional<std::string> LocalPath(const std::string& pagePath, std::string_view address);

}  // namespace tagloom::preview
