// HarvestAnchors over both kinds of source. The first byte picks the source and the
// length of the prefix; the rest is the text. The clipboard source is a MemorySource over
// the text up to its first zero, as the clipboard's text ends there.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "anchors/anchor_list.h"
#include "base/byte_source.h"
#include "base/bytes.h"
#include "input/harvest.h"

namespace {

void Check(const tagloom::AnchorList& list, const tagloom::HarvestResult& result) {
    if (result.Added != list.Count()) {
        std::abort();
    }
    for (std::size_t i = 0; i < list.Count(); ++i) {
        if (list.At(i).Target().size() > tagloom::kMaxField ||
            list.At(i).Text().size() > tagloom::kMaxField) {
            std::abort();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    unsigned char control = data[0];
    std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    std::string prefix(static_cast<std::size_t>(control >> 1), 'p');
    tagloom::AnchorList list;
    if ((control & 1) == 0) {
        tagloom::MemorySource source(text.substr(0, text.find('\0')));
        Check(list, tagloom::HarvestAnchors(source, prefix, list));
        return 0;
    }
    int fd = ::memfd_create("harvest", MFD_CLOEXEC);
    if (fd < 0) {
        return 0;
    }
    if (::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size())) {
        tagloom::FileSource source("/proc/self/fd/" + std::to_string(fd));
        Check(list, tagloom::HarvestAnchors(source, prefix, list));
    }
    ::close(fd);
    return 0;
}
