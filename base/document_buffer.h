#pragma once
// A document held whole in memory, followed by one byte 0.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tagloom {

inline constexpr std::uint32_t kMaxDocumentSize = 65527;

struct DocumentBuffer {
    std::string Bytes;  // the file exactly as stored; c_str() adds the terminating 0

    std::uint32_t Size() const { return static_cast<std::uint32_t>(Bytes.size()); }
    // Size() + 1 bytes, the last one 0.
    const char* Data() const { return Bytes.c_str(); }
    std::string_view View() const { return Bytes; }
};

enum class LoadResult { Loaded, CannotOpen, TooLarge, NoMemory };

// Reads a whole file of at most kMaxDocumentSize bytes. The file is closed on every outcome.
LoadResult ReadDocumentFile(const std::string& path, DocumentBuffer& out);

}  // namespace tagloom
