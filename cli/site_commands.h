#pragma once
// The commands over a whole site's links: check and targets.

#include "cli/options.h"
#include "cli/report.h"

namespace tagloom::cli {

// Every local link of the pages resolved; broken ones told as compilers tell errors.
int RunCheck(const Options& options, Report& report);
// Every fragment target of the pages as anchor exchange text.
int RunTargets(const Options& options, Report& report);

}  // namespace tagloom::cli
