// The line reader over fuzz bytes, from memory and from a descriptor, and the split rule on
// every line it gives.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "thesaurus/line.h"

namespace {

void Check(bool holds) {
    if (!holds) {
        std::abort();
    }
}

std::vector<std::string> ReadAll(tagloom::LineReader& reader) {
    std::vector<std::string> lines;
    std::string line;
    while (reader.ReadLine(line)) {
        lines.push_back(line);
    }
    Check(reader.AtEnd() && reader.Error() == 0);
    return lines;
}

std::vector<std::string> ReadAllViews(tagloom::LineReader& reader) {
    std::vector<std::string> lines;
    std::string spill;
    std::string_view line;
    while (reader.ReadLine(line, spill)) {
        lines.emplace_back(line);
    }
    Check(reader.AtEnd() && reader.Error() == 0);
    return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    tagloom::LineReader memory(bytes);
    const std::vector<std::string> lines = ReadAll(memory);
    tagloom::LineReader memoryViews(bytes);
    Check(ReadAllViews(memoryViews) == lines);

    std::size_t end = bytes.find('\x1a');
    Check(lines.size() <= (end == std::string_view::npos ? size : end) + 1);
    for (const std::string& line : lines) {
        Check(line.size() <= tagloom::kLineLimit);
        Check(line.find('\r') == std::string::npos && line.find('\x1a') == std::string::npos);
        tagloom::ThesaurusLine fields = tagloom::SplitLine(line);
        Check(fields.Term.find('!') == std::string::npos);
        Check(fields.Relation.find('!') == std::string::npos);
        std::string joined = fields.Term;
        if (line.size() > fields.Term.size()) {
            joined += "!" + fields.Relation;
            if (line.size() > joined.size()) {
                joined += "!" + fields.Value;
            }
        }
        Check(joined == line);
    }

    // Buffer boundaries must not change what is read.
    int fd = memfd_create("lines", MFD_CLOEXEC);
    if (fd >= 0) {
        Check(write(fd, data, size) == static_cast<ssize_t>(size));
        Check(lseek(fd, 0, SEEK_SET) == 0);
        // A buffer small enough that line ends and long lines fall across refills.
        tagloom::LineReader file(fd, 1 + size % 7);
        Check(ReadAll(file) == lines);
        // And lines read as views, some from the buffer and some copied, are the same lines.
        Check(lseek(fd, 0, SEEK_SET) == 0);
        tagloom::LineReader views(fd, 1 + size % 13);
        Check(ReadAllViews(views) == lines);
        close(fd);
    }
    return 0;
}
