// Auto-link: the same bytes and the same count as the plain loop.
#include <cstdlib>

#include "base/sink.h"
#include "fuzz/rewrite/fuzz_input.h"
#include "rewrite/auto_link.h"
#include "tests/rewrite/reference.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tagloom;
    fuzz::Case c = fuzz::Decode(data, size);
    StringSink out;
    std::string plain;
    std::uint64_t links = AutoLink(c.doc, c.anchors, "page.htm#", c.linkText, out);
    if (links != reference::AutoLink(c.doc, c.anchors, "page.htm#", c.linkText, plain) ||
        out.Bytes != plain) {
        std::abort();
    }
    return 0;
}
