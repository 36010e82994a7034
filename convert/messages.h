#pragma once
// The message box captions of the conversion commands. The body of each is a path.

#include <string_view>

namespace tagloom {

// Outline and index conversions: information icon.
inline constexpr std::string_view kFileConverted = "File converted";
// Outline and index conversions, when creating or writing the output failed: stop icon.
inline constexpr std::string_view kCouldNotCreateFile = "Could not create file";

// Thesaurus pages, stop icon.
inline constexpr std::string_view kCouldNotOpenInputFile = "Could not open input file:";
inline constexpr std::string_view kCouldNotOpenOutputFile = "Could not open output file:";
// A read or write failing once both files are open ends the command, not the program.
inline constexpr std::string_view kInputReadFailed = "Error 100 reading input file:";
inline constexpr std::string_view kOutputWriteFailed = "Error 101 writing output file:";

}  // namespace tagloom
