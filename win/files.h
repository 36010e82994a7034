#pragma once
// Whole-file reading and replacing for the layer's own files (profile files, the
// accessories' documents).

#include <string>

namespace win {

// The file's bytes exactly as stored; false when it cannot be read whole.
bool ReadWholeFile(const std::string& path, std::string& bytes);

// Replaces the file with these bytes: written beside it and renamed over it, so a failure
// leaves the old file as it was. A new file gets mode 0644, an old one keeps its mode.
bool ReplaceWholeFile(const std::string& path, const std::string& bytes);

}  // namespace win
