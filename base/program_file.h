#pragma once

#include <string>

namespace tagloom {

// The program file a command word names: a word with a "/" as it stands, else the first
// executable file of that name in the folders of PATH; "" when there is none.
std::string FindProgramFile(const std::string& word);

}  // namespace tagloom
