// Write's Markdown to HTML: any bytes render, every heading gets its named anchor, and
// heading names are made of letters, digits and single inner hyphens.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "win/markdown.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string html = win::MarkdownToHtml(text);
    for (std::size_t at = html.find("<h"); at != std::string::npos; at = html.find("<h", at + 1)) {
        if (at + 3 < html.size() && html[at + 2] >= '1' && html[at + 2] <= '6' &&
            html[at + 3] == '>' && html.compare(at + 4, 9, "<a name=\"") != 0) {
            std::abort();
        }
    }
    std::string name = win::HeadingTarget(text);
    if (!name.empty() && (name.front() == '-' || name.back() == '-' ||
                          name.find("--") != std::string::npos)) {
        std::abort();
    }
    return 0;
}
