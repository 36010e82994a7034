#pragma once
// The target a mistyped fragment most likely meant.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tagloom::site {

// The first of `names` equal to `fragment` but for ASCII letter case; else the first of
// those nearest to it by edit distance (in characters), if that distance is at most 2.
std::optional<std::string> NearestTarget(std::string_view fragment,
                                         const std::vector<std::string>& names);

}  // namespace tagloom::site
