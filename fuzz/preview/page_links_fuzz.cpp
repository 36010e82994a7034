// Any bytes as a page: every linked file it gives lies in the page's tree, and every
// address of it reads as a local path or none.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "preview/page_links.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    tagloom::site::PageFacts page = tagloom::site::ReadPage(bytes);
    for (const std::string& file : tagloom::preview::LinkedFiles("/site/page.htm", page)) {
        if (file.rfind("/site/", 0) != 0 || file.size() <= 6) {
            std::abort();
        }
    }
    for (const tagloom::site::PageLink& link : page.Links) {
        (void)tagloom::preview::LocalPath("/site/page.htm", link.Value);
    }
    return 0;
}
