// Any bytes as a page: the link reader reads them whole, a byte at a time as from a file
// or at once, to the same links; every linked file it gives lies in the page's tree.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "preview/page_links.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view page(reinterpret_cast<const char*>(data), size);
    tagloom::preview::LinkReader whole;
    whole.Feed(page);
    tagloom::preview::LinkReader bytes;
    for (char c : page) {
        bytes.Feed(c);
    }
    if (whole.Links() != bytes.Links() || whole.Base() != bytes.Base()) {
        std::abort();
    }
    for (const std::string& file : tagloom::preview::LinkedFiles("/site/page.htm", whole)) {
        if (file.rfind("/site/", 0) != 0 || file.size() <= 6) {
            std::abort();
        }
    }
    for (const std::string& link : whole.Links()) {
        (void)tagloom::preview::LocalPath("/site/page.htm", link);
    }
    return 0;
}
