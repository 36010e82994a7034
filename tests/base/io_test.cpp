#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "base/byte_source.h"
#include "base/document_buffer.h"
#include "base/sink.h"
#include "tests/support/scratch.h"

namespace tagloom {
namespace {

namespace fs = std::filesystem;

using Scratch = test::ScratchTest;

std::string Drain(ByteSource& source) {
    std::string seen;
    while (source.Ok()) {
        seen.push_back(static_cast<char>(source.ReadByte()));
    }
    return seen;
}

TEST_F(Scratch, SourcesYieldTheirBytesThenOneZero) {
    FileSource file(Make("three", "abc"));
    EXPECT_EQ(Drain(file), std::string("abc\0", 4));
    FileSource missing(PathOf("missing"));
    EXPECT_EQ(Drain(missing), "");
    MemorySource memory("x\0y");
    EXPECT_EQ(Drain(memory), std::string("x\0", 2));
    MemorySource empty("");
    EXPECT_EQ(Drain(empty), "");
    // Longer than the buffer: every byte arrives in order.
    std::string big(1500, 'q');
    big[511] = '1';
    big[512] = '2';
    FileSource bigFile(Make("big", big));
    EXPECT_EQ(Drain(bigFile), big + std::string(1, '\0'));
}

TEST_F(Scratch, DocumentSizeLimit) {
    DocumentBuffer doc;
    EXPECT_EQ(ReadDocumentFile(Make("max", std::string(kMaxDocumentSize, 'a')), doc),
              LoadResult::Loaded);
    EXPECT_EQ(doc.Size(), kMaxDocumentSize);
    EXPECT_EQ(doc.Data()[doc.Size()], '\0');
    EXPECT_EQ(ReadDocumentFile(Make("over", std::string(kMaxDocumentSize + 1, 'a')), doc),
              LoadResult::TooLarge);
    EXPECT_EQ(ReadDocumentFile(Make("empty", ""), doc), LoadResult::Loaded);
    EXPECT_EQ(doc.Size(), 0u);
    EXPECT_EQ(ReadDocumentFile(PathOf("none"), doc), LoadResult::CannotOpen);
    EXPECT_EQ(ReadDocumentFile(Dir().string(), doc), LoadResult::CannotOpen);
}

TEST_F(Scratch, FileSinkWritesThroughItsBufferAndRecordsFailure) {
    std::string path = PathOf("out");
    {
        FileSink sink(path);
        std::string chunk(700, 'x');
        sink.Write(chunk);
        sink.Put('y');
        EXPECT_TRUE(sink.Close());
    }
    std::ifstream in(path, std::ios::binary);
    std::string back((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(back, std::string(700, 'x') + "y");

    FileSink noDir(PathOf("no/such"));
    EXPECT_FALSE(noDir.Created());
    EXPECT_FALSE(noDir.Close());

    FileSink full("/dev/full");
    ASSERT_TRUE(full.Created());
    full.Write("short");  // stays in the buffer: the failure shows when it is written out
    EXPECT_FALSE(full.Failed());
    EXPECT_FALSE(full.Close());
    EXPECT_EQ(full.Error(), ENOSPC);
}

// The descriptor sink writes out only when its buffer is full or on Flush, and reports
// every write after the first failure as failed.
TEST_F(Scratch, FdSinkKeepsItsFirstFailure) {
    int fd = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    {
        FdSink sink(fd, 4);
        EXPECT_TRUE(sink.Write("abc"));
        EXPECT_FALSE(sink.Write("de"));  // fills the buffer: written out, and refused
        EXPECT_EQ(sink.Error(), ENOSPC);
        EXPECT_FALSE(sink.Write("f"));
        EXPECT_FALSE(sink.Flush());
    }
    ::close(fd);
}

// Room in the buffer is taken as written: the bytes go out in their place among the writes,
// no room is offered for bytes that would fill the buffer (Write sends it out), and none
// after a failure.
TEST_F(Scratch, FdSinkRoomIsWrittenInItsPlace) {
    std::string path = PathOf("room");
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    {
        FdSink sink(fd, 8);
        char* room = sink.Room(3);
        ASSERT_NE(room, nullptr);
        std::memcpy(room, "abc", 3);
        EXPECT_TRUE(sink.Write("de"));
        EXPECT_EQ(sink.Room(3), nullptr);  // 3 + 5 fills the buffer
        room = sink.Room(2);
        ASSERT_NE(room, nullptr);
        std::memcpy(room, "fg", 2);
        EXPECT_TRUE(sink.Write("hij"));  // fills it: written out
        EXPECT_TRUE(sink.Flush());
    }
    ::close(fd);
    std::ifstream in(path, std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), {}), "abcdefghij");

    int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(full, 0);
    FdSink failed(full, 4);
    EXPECT_FALSE(failed.Write("abcd"));
    EXPECT_EQ(failed.Room(1), nullptr);
    ::close(full);
    EXPECT_EQ(FdSink(-1).Room(1), nullptr);
}

}  // namespace
}  // namespace tagloom
