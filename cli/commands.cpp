#include "cli/commands.h"

#include <string>
#include <utility>

#include "anchors/anchor_list.h"
#include "anchors/exchange.h"
#include "anchors/list_page.h"
#include "anchors/messages.h"
#include "cli/files.h"
#include "input/byte_source.h"
#include "input/harvest.h"
#include "input/headings.h"

namespace tagloom::cli {

namespace {

inline constexpr std::string_view kAnchorListSortedCaption = "Anchor list sorted";
// Body: the list's whole count, right-aligned in 5. Information icon.
inline constexpr std::string_view kAnchorsExtractedCaption = "Anchors extracted";
// The anchor scanner stops at the first anchor the full list refuses. Body: the list's
// count. Stop icon.
inline constexpr std::string_view kHarvestListFullCaption =
    "Anchor list full; no more anchors were added:";

// The file name (or URL) a command takes as its own: --as when given, else the file's name;
// standard input has none.
std::string OwnNameOf(const Options& options, const std::string& path) {
    if (options.As) {
        return *options.As;
    }
    return path == kStandardStream ? std::string() : FileNameOf(path);
}

// Reports records a full list refused, as the window does; true when there were none.
bool CheckTally(const AppendTally& tally, Report& report) {
    if (tally.ListFull()) {
        report.Stop(kAnchorListFullCaption, CountText(tally.Refused));
        return false;
    }
    return true;
}

// Appends the records of every anchor list named, as "&Load >" does with each. Every
// list that cannot be read is reported; false when one could not or the list filled.
bool LoadAnchorLists(const std::vector<std::string>& names, AnchorList& list, Report& report) {
    bool ok = true;
    for (const std::string& name : names) {
        std::optional<std::string> bytes = ReadInputTold(name, report);
        if (!bytes) {
            ok = false;
            continue;
        }
        MemorySource source(std::move(*bytes));
        ok = CheckTally(ParseAnchorText(source, list), report) && ok;
    }
    return ok;
}

// Runs `harvest` over every input with the prefix of its name. Every input that cannot be
// read is told; false when one could not or a harvest failed.
template <typename Harvest>
bool HarvestEach(const Options& options, Report& report, Harvest&& harvest) {
    bool ok = true;
    for (const std::string& name : options.Inputs) {
        std::optional<std::string> bytes = ReadInputTold(name, report);
        if (!bytes) {
            ok = false;
            continue;
        }
        MemorySource source(std::move(*bytes));
        ok = harvest(source, OwnNameOf(options, name) + "#") && ok;
    }
    return ok;
}

Output OutputOf(const Options& options) {
    if (options.Output && *options.Output != kStandardStream) {
        return Output::ToFile(*options.Output);
    }
    return Output::ToStandard();
}

// Opens `output`, has `write` fill it and finishes it. A failure is told with
// `failCaption` and the output's name; success with `doneCaption` when it is a file.
template <typename Writer>
int WriteOutput(Output& output, Report& report, std::string_view failCaption,
                std::string_view doneCaption, Writer&& write) {
    if (!output.Open()) {
        report.Stop(failCaption, output.Name(), output.Error());
        return kExitFile;
    }
    write(output.Bytes());
    if (!output.Finish()) {
        report.Stop(failCaption, output.Name(), output.Error());
        return kExitFile;
    }
    if (output.IsFile() && !doneCaption.empty()) {
        report.Notice(doneCaption, output.Name());
    }
    return kExitOk;
}

// The list as anchor exchange text, as "< &Save" writes it.
int SaveAnchorList(const AnchorList& list, Output& output, Report& report) {
    return WriteOutput(output, report, kErrorCreatingFileCaption, kAnchorsSavedCaption,
                       [&](Sink& sink) { WriteAnchorText(list, sink); });
}

// One input into `output`; its status.
int Convert(Report& report, const Conversion& conversion, const std::string& input, Output& output,
            const std::string& ownName) {
    std::optional<DocumentBuffer> document;
    if (conversion.DocumentLimit) {
        document = LoadDocument(input, report);
    } else if (std::optional<std::string> bytes = ReadInputTold(input, report)) {
        document = DocumentBuffer{std::move(*bytes)};
    }
    if (!document) {
        return kExitFile;
    }
    return WriteOutput(output, report, conversion.FailCaption, conversion.DoneCaption,
                       [&](Sink&) { conversion.Write(*document, ownName, output, report); });
}

}  // namespace

int RunConversion(const Options& options, Report& report, const Conversion& conversion) {
    if (!options.InPlace) {
        Output output = OutputOf(options);
        std::string ownName = options.As        ? *options.As
                              : output.IsFile() ? FileNameOf(output.Name())
                                                : "";
        return Convert(report, conversion, options.Inputs.front(), output, ownName);
    }
    int status = kExitOk;
    for (const std::string& input : options.Inputs) {
        Output output = Output::Replacing(input);
        if (Convert(report, conversion, input, output, OwnNameOf(options, input)) != kExitOk) {
            status = kExitFile;
        }
    }
    return status;
}

int RunAnchors(const Options& options, Report& report) {
    AnchorList list;
    bool ok = HarvestEach(options, report, [&](ByteSource& source, const std::string& prefix) {
        HarvestResult result = HarvestAnchors(source, prefix, list);
        if (result.ListFull) {
            report.Stop(kHarvestListFullCaption, CountText(list.Count()));
        }
        report.Notice(kAnchorsExtractedCaption, CountText(list.Count()));
        return !result.ListFull;
    });
    if (!ok) {
        return kExitFile;
    }
    Output output = OutputOf(options);
    return SaveAnchorList(list, output, report);
}

int RunHeadings(const Options& options, Report& report) {
    std::string entry = options.Levels.value_or(std::string(kHeadingLevelsProposed));
    std::optional<int> levels = ParseHeadingLevels(entry);
    if (!levels) {
        return UsageError(options.Command, std::string(kBadHeadingLevelsCaption) + " " + entry);
    }
    AnchorList list;
    bool ok = HarvestEach(options, report, [&](ByteSource& source, const std::string& prefix) {
        return CheckTally(HarvestHeadings(source, prefix, *levels, list), report);
    });
    if (!ok) {
        return kExitFile;
    }
    Output output = OutputOf(options);
    return SaveAnchorList(list, output, report);
}

int RunSort(const Options& options, Report& report) {
    AnchorList list;
    if (!LoadAnchorLists(options.Inputs, list, report)) {
        return kExitFile;
    }
    list.SortUnique();
    report.Notice(kAnchorListSortedCaption);
    Output output = OutputOf(options);
    return SaveAnchorList(list, output, report);
}

int RunPage(const Options& options, Report& report) {
    AnchorList list;
    if (!LoadAnchorLists(options.Inputs, list, report)) {
        return kExitFile;
    }
    Output output = OutputOf(options);
    return WriteOutput(output, report, kErrorCreatingFileCaption, kHtmlFileCreatedCaption,
                       [&](Sink& sink) { WriteAnchorListPage(list, sink); });
}

}  // namespace tagloom::cli
