// Reads any bytes as a page and resolves every link it finds. Links come in source order
// with places that exist; targets are never empty and their texts keep to their limits;
// every resolved path is absolute and normalized.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "site/link.h"
#include "site/nearest.h"
#include "site/page.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tagloom::site;
    std::string_view html(reinterpret_cast<const char*>(data), size);
    PageFacts facts = ReadPage(html, WithText::Yes);
    SourcePlace last{1, 1};
    for (const PageLink& link : facts.Links) {
        const SourcePlace& place = link.Place;
        if (place.Line < last.Line || (place.Line == last.Line && place.Column < last.Column) ||
            place.Column == 0) {
            std::abort();
        }
        last = place;
        ResolvedLink resolved = ResolveLink(link.Value, LinkBase{"/site", "/site/a/page.html"});
        if (resolved.Local && (resolved.Path.empty() || resolved.Path[0] != '/' ||
                               NormalizePath(resolved.Path) != resolved.Path)) {
            std::abort();
        }
        if (resolved.Fragment) {
            NearestTarget(DecodeFragment(*resolved.Fragment), {"intro", "Usage"});
        }
    }
    for (const PageTarget& target : facts.Targets) {
        if (target.Name.empty() || target.Text.size() > kMaxTargetText) {
            std::abort();
        }
        for (unsigned char c : target.Text) {
            if (c < 32) {
                std::abort();
            }
        }
    }
    if (facts.Base) {
        Rebase(LinkBase{"/site", "/site/a/page.html"}, *facts.Base);
    }
    return 0;
}
