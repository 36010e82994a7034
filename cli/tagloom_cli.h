#pragma once
// The tagloom console program: the workbench's conversions for scripts and make files.

namespace tagloom::cli {

// Parses the command line, runs one subcommand and returns the exit status: 0 on success,
// 1 for a usage error, 2 when a file cannot be read or written.
int Run(int argc, char** argv);

}  // namespace tagloom::cli
