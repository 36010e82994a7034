#pragma once
// The parsed command line of one subcommand, and the exit statuses of tagloom.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tagloom::cli {

inline constexpr int kExitOk = 0;
inline constexpr int kExitUsage = 1;
inline constexpr int kExitFile = 2;
// check: a link is broken.
inline constexpr int kExitBroken = 3;

// The options a subcommand takes, beyond --help, --verbose and -o.
enum OptionFlag : unsigned {
    kInPlaceOption = 1u << 0,
    kAsOption = 1u << 1,
    kLevelsOption = 1u << 2,
    kAnchorsOption = 1u << 3,
    kLinkTextOption = 1u << 4,
    kSaveAnchorsOption = 1u << 5,
    kHeadLevelsOption = 1u << 6,
    kUrlTagOption = 1u << 7,
    kFormatOption = 1u << 8,
    kRootOption = 1u << 9,
    kJobsOption = 1u << 10,
    kBrowserOption = 1u << 11,
    kNoOutputOption = 1u << 12,  // writes no result: no -o, --verbose told in its own help
};

struct Options {
    std::string Command;
    bool Verbose = false;
    bool InPlace = false;
    std::optional<std::string> Output;
    std::optional<std::string> As;
    std::optional<std::string> Levels;
    std::optional<std::string> Anchors;
    std::optional<std::string> LinkText;
    std::optional<std::string> SaveAnchors;
    std::optional<std::string> HeadLevels;
    std::optional<std::string> UrlTag;
    std::optional<std::string> Format;
    std::optional<std::string> Root;
    std::optional<std::string> Jobs;
    std::optional<std::string> Browser;
    std::vector<std::string> Inputs;
};

// Tells a usage error of `command` (empty for the program itself) and returns kExitUsage.
int UsageError(std::string_view command, std::string_view text);

}  // namespace tagloom::cli
