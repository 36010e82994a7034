#pragma once
// The subcommands: each runs the engine behind one button of the window.

#include "cli/options.h"
#include "cli/report.h"

namespace tagloom::cli {

int RunHeadings(const Options& options, Report& report);
int RunSort(const Options& options, Report& report);
int RunPage(const Options& options, Report& report);

}  // namespace tagloom::cli
