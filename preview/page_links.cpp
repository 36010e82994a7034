/*
 * Resolves addresses against a page's own path, with "/" as the root, and keeps those that name
 * local files. LocalPath does this for a single address, while LinkedFiles goes through the links
 * a page loads and narrows them to its folder tree.
 */
#include "preview/page_links.h"

#include <algorithm>
#include <filesystem>

#include "site/link.h"

namespace tagloom::preview {

std::optional<std::string> LocalPath(const std::string& pagePath, std::string_view address) {
    // Paths from "/" are the machine's own: a page here is a file, not a site's page.
    site::ResolvedLink link = site::ResolveLink(address, {"/", pagePath, false});
    if (!link.Local || link.Path.empty()) {
        return std::nullopt;
    }
    return link.Path;
}

std::vector<std::string> LinkedFiles(const std::string& pagePath, const site::PageFacts& page) {
    site::LinkBase base{"/", pagePath, false};
    // A base given by the page changes where its relative links point, so it is applied before the
    // first link is resolved.
    if (page.Base) {
        base = site::Rebase(base, *page.Base);
    }
    // The closing "/" makes the prefix test below stop at a folder's edge: for /a/site/index.html
    // the tree is "/a/site/", which takes /a/site/css/x.css but not /a/site2/x.css. A page
    // directly in "/" already has it.
    std::string tree = std::filesystem::path(pagePath).parent_path().string();
    if (tree.empty() || tree.back() != '/') {
        tree += '/';
    }
    std::vector<std::string> files;
    for (const site::PageLink& linked : page.Links) {
        if (!linked.LoadedWithPage || linked.Value.empty()) {
            continue;
        }
        site::ResolvedLink link = site::ResolveLink(linked.Value, base);
        const std::string& path = link.Path;
        // A path linked twice is kept once, at its first place; one ending in "/" names a folder
        // and is left out.
        if (link.Local && path.size() > tree.size() && path.compare(0, tree.size(), tree) == 0 &&
            path.back() != '/' && std::find(files.begin(), files.end(), path) == files.end()) {
            files.push_back(path);
        }
    }
    return files;
}

}  // namespace tagloom::preview
