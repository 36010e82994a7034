/*
 * Prepares the process, then runs the command line under a guard whose second callback reports
 * insufficient memory and supplies kExitFile as the exit status.
 */
#include "base/process.h"
#include "base/replace_file.h"
#include "cli/options.h"
#include "cli/report.h"
#include "cli/tagloom_cli.h"

int main(int argc, char** argv) {
    tagloom::PrepareProcess();
    tagloom::LetReplacedFilesGoAtExit();
    return tagloom::RunGuarded([&] { return tagloom::cli::Run(argc, argv); },
                               [] {
                                   tagloom::cli::WriteErrorLine("Insufficient memory");
                                   return tagloom::cli::kExitFile;
                               });
}
