/*
 * Checks that LineReader finds the same lines whichever way it is asked: one by one as copies or
 * as views, many at a time, or many at a time and already split into fields. A table written by
 * hand fixes the rules for line ends, Ctrl-Z and the 255-byte limit. The larger tests have no such
 * table: they take ReadAll over memory as their reference and hold descriptors, buffer sizes and
 * scan kinds against it, so the table test has to pass before their results mean much. SplitLine
 * has its own table and is in turn the reference for the field batches.
 */
#include "thesaurus/line.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tagloom {
namespace {

// AtEnd and ReadLine must agree: while AtEnd is false a line must come, and once it is true the
// next read must fail and clear the string. As one string serves every call, bytes left over from
// an earlier line would show up in the result.
std::vector<std::string> ReadAll(LineReader& reader) {
    std::vector<std::string> lines;
    std::string line;
    while (!reader.AtEnd()) {
        EXPECT_TRUE(reader.ReadLine(line));
        lines.push_back(line);
    }
    EXPECT_FALSE(reader.ReadLine(line));
    EXPECT_EQ(line, "");
    return lines;
}

std::vector<std::string> ReadAll(std::string_view bytes) {
    LineReader reader(bytes);
    return ReadAll(reader);
}

struct LineCase {
    const char* name;
    std::string input;
    std::vector<std::string> lines;
};

// Shared by the tests for copies and for views. CR LF is one end, but LF CR is two: "a\n\rb" reads
// as "a", "" and "b". An end after the last line starts no further line. Ctrl-Z ends the input
// wherever it stands, and bytes before it on its line still make a line, as "ab" does.
std::vector<LineCase> LineEndCases() {
    const std::string longLine(300, 'x');
    // Literals are broken after \x1a because a hex escape takes in every hex digit that follows:
    // unbroken, the "b" or "c" after it would become part of the escape. The case with a NUL
    // passes its length, 5, since a plain literal would end at the NUL.
    return {
        {"empty input", "", {}},
        {"cr lf ends", "a\r\nb\r\n", {"a", "b"}},
        {"cr alone ends", "a\rb\r", {"a", "b"}},
        // Files written here end their lines in LF alone, which reads as CR LF.
        {"lf alone ends", "a\nb\r\nc\n", {"a", "b", "c"}},
        {"lf before cr lf", "\n\r\n", {"", ""}},
        {"two lf after cr", "a\r\n\nb\r\n", {"a", "", "b"}},
        {"lf cr", "a\n\rb", {"a", "", "b"}},
        {"long lf line cut, rest skipped", longLine + "\nnext", {std::string(255, 'x'), "next"}},
        {"last line without end", "a\r\nlast", {"a", "last"}},
        {"empty lines", "\r\n\r\r\n", {"", "", ""}},
        {"ctrl-z between lines",
         "a\r\n\x1a"
         "b\r\n",
         {"a"}},
        {"ctrl-z inside a line",
         "ab\x1a"
         "cd\r\n",
         {"ab"}},
        {"ctrl-z first",
         "\x1a"
         "a\r\n",
         {}},
        {"ctrl-z after cr", "a\r\x1a\n", {"a"}},
        {"long line cut, rest skipped", longLine + "\r\nnext\r\n", {std::string(255, 'x'), "next"}},
        {"255 characters kept whole", std::string(255, 'y') + "\r\n", {std::string(255, 'y')}},
        {"long last line", longLine, {std::string(255, 'x')}},
        {"nul bytes are characters", std::string("a\0b\r\n", 5), {std::string("a\0b", 3)}},
    };
}

TEST(LineReader, ReadsLinesByTheLineEndRules) {
    for (const LineCase& c : LineEndCases()) {
        EXPECT_EQ(ReadAll(c.input), c.lines) << c.name;
    }
}

// Line ends, long lines and Ctrl-Z that straddle the reader's buffer read the same from a
// descriptor as from memory.
TEST(LineReader, DescriptorReadsLikeMemory) {
    // Lengths run from 0 to 299, so the input holds both empty lines and lines beyond the 255-byte
    // limit. The ends take turns, and "\n\r\n" adds an empty line after its own.
    std::string bytes;
    for (int i = 0; i < 400; ++i) {
        bytes += std::string(i % 300, static_cast<char>('a' + i % 26));
        bytes += (i % 3 == 0) ? "\r" : (i % 3 == 1 ? "\r\n" : "\n\r\n");
    }
    // "tail" must be the last line; "after" stands beyond the Ctrl-Z and must not be read.
    bytes +=
        "tail\x1a"
        "after";
    const std::vector<std::string> expected = ReadAll(bytes);
    // An anonymous file in memory gives a real descriptor without leaving anything on disk.
    int fd = memfd_create("lines", MFD_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    for (std::size_t bufferSize : {1, 2, 3, 255, 256, 512, 64 * 1024}) {
        // Writing left the offset at the end of the file, and so does each reader that drains it,
        // so it goes back to the start for every buffer size.
        ASSERT_EQ(lseek(fd, 0, SEEK_SET), 0);
        LineReader reader(fd, bufferSize);
        EXPECT_EQ(ReadAll(reader), expected) << bufferSize;
        // Tells a proper end of the input from a read that failed, which would end the loop too.
        EXPECT_EQ(reader.Error(), 0);
    }
    close(fd);
}

std::vector<std::string> ReadAllViews(LineReader& reader) {
    std::vector<std::string> lines;
    std::string spill;
    std::string_view line;
    while (!reader.AtEnd()) {
        EXPECT_TRUE(reader.ReadLine(line, spill));
        // Copied before the next read, since the view may point into the reader's buffer or into
        // spill, and both can be overwritten by the next call.
        lines.emplace_back(line);
    }
    EXPECT_FALSE(reader.ReadLine(line, spill));
    EXPECT_EQ(line, "");
    return lines;
}

// Lines read as views, from the reader's bytes or copied where they straddle its buffer, are
// the lines read as copies.
TEST(LineReader, ViewsReadLikeCopies) {
    std::string all;
    const LineScan scans[] = {LineScan::Bytes, LineScan::Sse2, LineScan::Avx2, LineScan::Avx512};
    for (const LineCase& c : LineEndCases()) {
        for (const LineScan scan : scans) {
            LineReader memory(c.input);
            memory.UseScan(scan);
            EXPECT_EQ(ReadAllViews(memory), c.lines) << c.name << " " << static_cast<int>(scan);
        }
        // Inputs with a Ctrl-Z stay out of the joined text, as the first of them would end it and
        // hide all that follow. The added CR LF keeps the cases apart and makes an empty line
        // after an input that ended its own last line, so the expected lines are read anew instead
        // of joined from the table.
        if (c.input.find('\x1a') == std::string::npos) {
            all += c.input + "\r\n";
        }
    }
    all += "a\r\x1a";
    const std::vector<std::string> expected = ReadAll(all);
    int fd = memfd_create("lines", MFD_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, all.data(), all.size()), static_cast<ssize_t>(all.size()));
    for (const LineScan scan : scans) {
        for (std::size_t bufferSize : {1, 2, 3, 4, 5, 7, 255, 256, 257, 64 * 1024}) {
            ASSERT_EQ(lseek(fd, 0, SEEK_SET), 0);
            LineReader reader(fd, bufferSize);
            reader.UseScan(scan);
            EXPECT_EQ(ReadAllViews(reader), expected)
                << bufferSize << " " << static_cast<int>(scan);
            EXPECT_EQ(reader.Error(), 0);
        }
    }
    close(fd);
}

// A count of zero means the end, so a reader that returned zero too early would show up as missing
// lines. The views are copied into strings before the next call, which may reuse what they point
// to.
std::vector<std::string> ReadAllBatches(LineReader& reader, std::size_t most) {
    std::vector<std::string> lines;
    std::vector<std::string_view> batch(most);
    std::string spill;
    while (std::size_t count = reader.ReadLines(batch.data(), most, spill)) {
        EXPECT_EQ(reader.Error(), 0);
        lines.insert(lines.end(), batch.begin(), batch.begin() + count);
    }
    return lines;
}

using Fields = std::array<std::string, 3>;

// Works as ReadAllBatches does, with three views to copy for each line.
std::vector<Fields> ReadAllFields(LineReader& reader, std::size_t most) {
    std::vector<Fields> lines;
    std::vector<ThesaurusLineView> batch(most);
    std::string spill;
    while (std::size_t count = reader.ReadFieldLines(batch.data(), most, spill)) {
        EXPECT_EQ(reader.Error(), 0);
        for (std::size_t i = 0; i < count; ++i) {
            lines.push_back({std::string(batch[i].Term), std::string(batch[i].Relation),
                             std::string(batch[i].Value)});
        }
    }
    return lines;
}

// Lines taken many at a time from the map of line ends, and split by the map of separators,
// are the lines read one by one and split one by one: with line ends at every place of the
// 64-byte blocks of the map and of its 64 KB windows, a CR LF across them, lines longer than
// a window, and the reader's buffer ending anywhere.
TEST(LineReader, BatchesReadLikeSingleLines) {
    // The standard fixes the numbers mt19937 gives for a seed, and the code takes remainders
    // rather than a library distribution, so every run tests the same bytes.
    std::mt19937 random(1996);
    std::string bytes;
    const char* ends[] = {"\r", "\n", "\r\n"};
    for (int i = 0; i < 3000; ++i) {
        std::size_t length = random() % 130;
        if (i % 700 == 5) {
            length = 70000 + random() % 100;  // across a window and beyond the line limit
        }
        for (std::size_t j = 0; j < length; ++j) {
            // About one byte in nine is a separator, so lines come with none, one, two or many of
            // them.
            bytes += random() % 9 == 0 ? '!' : static_cast<char>('a' + random() % 26);
        }
        // A CR followed by an empty line ended by LF joins into a single CR LF. The number of
        // lines is therefore not known from this loop, and the expected ones are read back from
        // the bytes.
        bytes += ends[random() % 3];
    }
    bytes += "last!line";
    const std::vector<std::string> expected = ReadAll(bytes);
    std::vector<Fields> split;
    // The lines split here are already cut to 255 bytes, so a separator beyond the cut must not
    // count in ReadFieldLines either.
    for (const std::string& line : expected) {
        ThesaurusLine fields = SplitLine(line);
        split.push_back({fields.Term, fields.Relation, fields.Value});
    }
    // Every way of finding the line ends, as far as this processor has them (the widest is
    // the one the reader takes by itself).
    for (const LineScan scan :
         {LineScan::Bytes, LineScan::Sse2, LineScan::Avx2, LineScan::Avx512}) {
        const int kind = static_cast<int>(scan);
        for (std::size_t most : {1, 3, 64}) {
            LineReader memory(bytes);
            memory.UseScan(scan);
            EXPECT_EQ(ReadAllBatches(memory, most), expected) << most << " " << kind;
            LineReader fields(bytes);
            fields.UseScan(scan);
            EXPECT_EQ(ReadAllFields(fields, most), split) << most << " " << kind;
        }
        int fd = memfd_create("lines", MFD_CLOEXEC);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        // Sizes such as 7, 65 and 4099 are no multiples of 64, so the buffer's end drifts through
        // the blocks; 200 KB holds several windows at once.
        for (std::size_t bufferSize : {1, 7, 64, 65, 4096 + 3, 64 * 1024, 200 * 1024}) {
            ASSERT_EQ(lseek(fd, 0, SEEK_SET), 0);
            LineReader reader(fd, bufferSize);
            reader.UseScan(scan);
            EXPECT_EQ(ReadAllBatches(reader, 64), expected) << bufferSize << " " << kind;
            // Both readers share the descriptor's offset, and the first has drained it.
            ASSERT_EQ(lseek(fd, 0, SEEK_SET), 0);
            LineReader fields(fd, bufferSize);
            fields.UseScan(scan);
            EXPECT_EQ(ReadAllFields(fields, 64), split) << bufferSize << " " << kind;
        }
        close(fd);
    }
}

// A descriptor opened for writing alone makes read fail with EBADF. AtEnd must report such a
// failure as the end, with the error already recorded before any line is asked for, or a loop on
// AtEnd would never stop.
TEST(LineReader, RecordsTheFirstReadError) {
    int fd = open("/dev/null", O_WRONLY);
    ASSERT_GE(fd, 0);
    LineReader reader(fd);
    EXPECT_TRUE(reader.AtEnd());
    EXPECT_EQ(reader.Error(), EBADF);
    // Starts with text in it to show that the failed read clears the string.
    std::string line = "old";
    EXPECT_FALSE(reader.ReadLine(line));
    EXPECT_EQ(line, "");
    close(fd);
}

struct SplitCase {
    std::string line;
    std::string term, relation, value;
};

// Separators after the second stay in the value: "a!b!c!d" gives "c!d". Missing fields are empty,
// so "Apples!SN" and "Apples!SN!" split alike, and spaces around a field are kept.
TEST(SplitLine, SplitsAtTheFirstTwoSeparators) {
    const std::vector<SplitCase> cases = {
        {"Apples!BT!Fruit", "Apples", "BT", "Fruit"},
        {"Apples", "Apples", "", ""},
        {"Apples!SN", "Apples", "SN", ""},
        {"Apples!SN!", "Apples", "SN", ""},
        {"a!b!c!d", "a", "b", "c!d"},
        {"", "", "", ""},
        {"!!", "", "", ""},
        {"!", "", "", ""},
        {" a ! bt ! c ", " a ", " bt ", " c "},
    };
    for (const SplitCase& c : cases) {
        ThesaurusLine fields = SplitLine(c.line);
        EXPECT_EQ(fields.Term, c.term) << c.line;
        EXPECT_EQ(fields.Relation, c.relation) << c.line;
        EXPECT_EQ(fields.Value, c.value) << c.line;
    }
}

}  // namespace
}  // namespace tagloom
