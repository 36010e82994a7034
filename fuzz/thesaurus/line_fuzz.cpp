// The line reader over fuzz bytes, from memory and from a descriptor, one line and many at a
// time, and the split rule on every line it gives.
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

// Lines taken many at a time, whole or split into fields.
std::vector<std::string> ReadAllBatches(tagloom::LineReader& reader, std::size_t most) {
    std::vector<std::string> lines;
    std::vector<std::string_view> batch(most);
    std::string spill;
    while (std::size_t count = reader.ReadLines(batch.data(), most, spill)) {
        Check(count <= most && reader.Error() == 0);
        lines.insert(lines.end(), batch.begin(), batch.begin() + count);
    }
    Check(reader.AtEnd() && reader.Error() == 0);
    return lines;
}

void CheckFieldBatches(tagloom::LineReader& reader, std::size_t most,
                       const std::vector<std::string>& lines) {
    std::vector<tagloom::ThesaurusLineView> batch(most);
    std::string spill;
    std::size_t at = 0;
    while (std::size_t count = reader.ReadFieldLines(batch.data(), most, spill)) {
        Check(count <= most && reader.Error() == 0);
        for (std::size_t i = 0; i < count; ++i, ++at) {
            Check(at < lines.size());
            const tagloom::ThesaurusLine fields = tagloom::SplitLine(lines[at]);
            Check(batch[i].Term == fields.Term && batch[i].Relation == fields.Relation &&
                  batch[i].Value == fields.Value);
        }
    }
    Check(at == lines.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    tagloom::LineReader memory(bytes);
    const std::vector<std::string> lines = ReadAll(memory);
    tagloom::LineReader memoryViews(bytes);
    Check(ReadAllViews(memoryViews) == lines);
    const std::size_t most = 1 + size % 5;
    tagloom::LineReader memoryBatches(bytes);
    Check(ReadAllBatches(memoryBatches, most) == lines);
    tagloom::LineReader memoryFields(bytes);
    CheckFieldBatches(memoryFields, most, lines);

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
        // And taken many at a time, whole and split.
        Check(lseek(fd, 0, SEEK_SET) == 0);
        tagloom::LineReader batches(fd, 1 + size % 11);
        Check(ReadAllBatches(batches, most) == lines);
        Check(lseek(fd, 0, SEEK_SET) == 0);
        tagloom::LineReader fields(fd, 1 + size % 17);
        CheckFieldBatches(fields, most, lines);
        close(fd);
    }
    return 0;
}
