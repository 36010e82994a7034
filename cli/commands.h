#pragma once
// The subcommands: each runs the engine behind one button of the window.

#include <functional>
#include <string>
#include <string_view>

#include "anchors/anchor_list.h"
#include "base/document_buffer.h"
#include "cli/files.h"
#include "cli/options.h"
#include "cli/report.h"
#include "ops/destination.h"

namespace tagloom::cli {

// A command that turns one input into one output: the rewriting commands and the
// converters.
struct Conversion {
    // Documents are loaded whole as the window loads them, up to kMaxDocumentSize bytes;
    // false for a command that reads its input without that limit.
    bool DocumentLimit = true;
    ReadCaptions Reading;  // for an input that cannot be read
    // Runs the operation for `input` into `to`. `ownName` is the name the output takes in
    // what it writes: --as, else the output file's name.
    std::function<Outcome(const DocumentBuffer& input, const std::string& ownName,
                          Destination& to)>
        Write;
    // In place of reading the input whole and Write: streams the input into `to`, which is
    // not yet open, and tells every failure; true when none.
    std::function<bool(const std::string& input, Destination& to, Report& report)> Stream;
};

// The file name (or URL) a command takes as its own: --as when given, else the file's name;
// standard input has none.
std::string OwnNameOf(const Options& options, const std::string& path);
// -o when given, else standard output.
Output OutputOf(const Options& options);
// The list as anchor exchange text, as "< &Save" writes it.
int SaveAnchorList(const AnchorList& list, Output& output, Report& report);

// Runs `conversion` on the one input, or with --in-place on every input, replacing each.
// A file that fails is told and left as it was; the others go on.
int RunConversion(const Options& options, Report& report, const Conversion& conversion);

int RunAnchors(const Options& options, Report& report);
int RunHeadings(const Options& options, Report& report);
int RunSort(const Options& options, Report& report);
int RunPage(const Options& options, Report& report);
int RunAutoAnchor(const Options& options, Report& report);
int RunAnchorHeadings(const Options& options, Report& report);
int RunAutoLink(const Options& options, Report& report);
int RunIndented(const Options& options, Report& report);
int RunIndex(const Options& options, Report& report);
int RunThesaurus(const Options& options, Report& report);
int RunPreview(const Options& options, Report& report);  // cli/preview.cpp

}  // namespace tagloom::cli
