#pragma once
// Whole-file reading for the layer's own files (profile files, the accessories' documents).
// They are written through tagloom::ReplaceFile (base/replace_file.h).

#include <cstddef>
#include <limits>
#include <string>

namespace win {

// The bytes of a regular file exactly as stored; false when it cannot be read whole, is no
// regular file (a pipe or a device is never waited on) or holds more than `limit` bytes.
bool ReadWholeFile(const std::string& path, std::string& bytes,
                   std::size_t limit = std::numeric_limits<std::size_t>::max());

}  // namespace win
