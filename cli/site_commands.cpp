/*
 * Runs the two commands that look at the fragments of pages: one resolves the links of a site and
 * tells the broken ones, the other writes the fragment targets of pages as an anchor list.
 * RunCheck refuses bad options first, has CheckSite read pages through ReadPageFile, and then
 * writes one line for each broken link, with a summary on standard error. RunTargets gathers the
 * targets of its inputs in one list and saves it only when every input was read and the list took
 * them all.
 */
#include "cli/site_commands.h"

#include <sys/stat.h>

#include <cerrno>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "anchors/anchor_list.h"
#include "base/bytes.h"
#include "cli/commands.h"
#include "cli/files.h"
#include "ops/anchor_files.h"
#include "site/check.h"
#include "site/page.h"

namespace tagloom::cli {

namespace {

constexpr std::string_view kMissingFile = "missing-file";
constexpr std::string_view kMissingFragment = "missing-fragment";
constexpr unsigned kMaxJobs = 1024;

// Turns the outcome of a read into page bytes or an errno. The two refusals that carry no errno of
// their own get a fitting one, so RunCheck can tell every failure the same way.
site::PageBytes ReadPageFile(const std::string& path) {
    InputText input = ReadInput(path, site::kMaxPageSize);
    switch (input.Status) {
        case ReadStatus::Read:
            return {std::move(input.Bytes), 0};
        case ReadStatus::TooLarge:
            return {std::nullopt, EFBIG};
        case ReadStatus::NoMemory:
            return {std::nullopt, ENOMEM};
        case ReadStatus::CannotRead:
        case ReadStatus::ReadFailed:
            break;
    }
    return {std::nullopt, input.Error};
}

// A link on one line of the report: its control bytes (a line break, say) as spaces.
std::string OnOneLine(std::string_view text) {
    std::string line(text);
    for (char& c : line) {
        if (IsControl(static_cast<unsigned char>(c))) {
            c = ' ';
        }
    }
    return line;
}

std::string TextLine(const site::BrokenLink& broken) {
    // For example "a.html:3:7: missing-fragment: #tpo (did you mean "#top"?)". The suggestion goes
    // through OnOneLine too, so a line break in it cannot split the entry.
    std::string line =
        broken.File + ":" + std::to_string(broken.Place.Line) + ":" +
        std::to_string(broken.Place.Column) + ": " +
        std::string(broken.Why == site::Reason::MissingFile ? kMissingFile : kMissingFragment) +
        ": " + OnOneLine(broken.Link);
    if (broken.Suggestion) {
        line += " (did you mean \"" + OnOneLine(*broken.Suggestion) + "\"?)";
    }
    return line + "\n";
}

std::string JsonLine(const site::BrokenLink& broken) {
    // The ordered type keeps the keys in the order they are set here; the plain json type would
    // sort them by name.
    nlohmann::ordered_json line;
    line["file"] = broken.File;
    line["line"] = broken.Place.Line;
    line["column"] = broken.Place.Column;
    line["link"] = broken.Link;
    line["reason"] = broken.Why == site::Reason::MissingFile ? kMissingFile : kMissingFragment;
    if (broken.Suggestion) {
        line["suggestion"] = *broken.Suggestion;
    }
    // File names need not be UTF-8; JSON text must be.
    return line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

std::string Counted(std::size_t count, std::string_view one, std::string_view many) {
    return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

// Gives 0 when the option is absent, and nothing when its value is refused, in which case the
// usage error has already been told. An explicit 0 is refused, so 0 from here can only mean that
// no number was asked for.
std::optional<unsigned> JobsOf(const Options& options) {
    if (!options.Jobs) {
        return 0u;
    }
    const std::string& entry = *options.Jobs;
    unsigned jobs = 0;
    // Four characters are enough for 1024 and keep the sum of digits far from overflow. "0016"
    // reads as 16, while "1025" passes here and fails the range test below.
    bool read = !entry.empty() && entry.size() <= 4;
    for (char c : entry) {
        // Once false, this stays false, so whatever a character that is no digit adds to the
        // number is never used.
        read = read && c >= '0' && c <= '9';
        jobs = jobs * 10 + static_cast<unsigned>(c - '0');
    }
    if (!read || jobs == 0 || jobs > kMaxJobs) {
        UsageError(options.Command,
                   "not a number of jobs from 1 to " + std::to_string(kMaxJobs) + ": " + entry);
        return std::nullopt;
    }
    return jobs;
}

}  // namespace

int RunCheck(const Options& options, Report& report) {
    std::string format = options.Format.value_or("text");
    if (format != "text" && format != "json") {
        return UsageError(options.Command, "unknown format '" + format + "': text or json");
    }
    for (const std::string& input : options.Inputs) {
        if (input == kStandardStream) {
            // A page's links resolve against where it lies; standard input lies nowhere.
            return UsageError(options.Command, "pages are checked in files, not standard input");
        }
    }
    std::optional<unsigned> jobs = JobsOf(options);
    if (!jobs) {
        return kExitUsage;
    }
    struct stat st {};
    if (options.Root && (::stat(options.Root->c_str(), &st) != 0 || !S_ISDIR(st.st_mode))) {
        return UsageError(options.Command, "the root is not a folder: " + *options.Root);
    }
    site::CheckRequest request{options.Inputs, options.Root.value_or(""), *jobs};
    site::CheckResult result = site::CheckSite(request, ReadPageFile);
    for (const site::Unreadable& failure : result.Failures) {
        report.Error("cannot read " + failure.Path, failure.Error);
    }

    // Opened only after CheckSite has returned, so the pages are read before the result file is
    // touched.
    Output output = OutputOf(options);
    if (!output.Open()) {
        report.Error("cannot write " + output.Name(), output.Error());
        return kExitFile;
    }
    for (const site::BrokenLink& broken : result.Broken) {
        output.Bytes().Write(format == "json" ? JsonLine(broken) : TextLine(broken));
    }
    if (!output.Finish()) {
        report.Error("cannot write " + output.Name(), output.Error());
        return kExitFile;
    }
    std::string summary = Counted(result.PagesRead, "page read", "pages read") + ", " +
                          Counted(result.LinksChecked, "link checked", "links checked") + ", " +
                          std::to_string(result.Broken.size()) + " broken";
    if (report.Verbose()) {
        summary += ", " + Counted(result.LinksElsewhere, "link", "links") +
                   " to other schemes or hosts not checked";
    }
    WriteErrorLine(summary);
    // An unreadable page outranks broken links in the exit status: with both, the links found are
    // still written, but the status is that of a file error.
    if (!result.Failures.empty()) {
        return kExitFile;
    }
    return result.Broken.empty() ? kExitOk : kExitBroken;
}

int RunTargets(const Options& options, Report& report) {
    // Read whole before anything is written, as the anchors command does.
    AnchorList list;
    bool ok = true;
    bool full = false;
    for (const std::string& name : options.Inputs) {
        std::optional<std::string> bytes = ReadInputTold(name, report, site::kMaxPageSize);
        if (!bytes) {
            ok = false;
            // The other inputs are still read, so one run tells every file that fails; nothing is
            // written afterwards.
            continue;
        }
        std::string prefix = OwnNameOf(options, name) + "#";
        for (site::PageTarget& target : site::ReadPage(*bytes, site::WithText::Yes).Targets) {
            // Append stands first so that it runs for every target. With the operands swapped, the
            // first refusal would end all further appends.
            full = !list.Append({Cut(prefix + target.Name), std::move(target.Text)}) || full;
        }
    }
    Outcome told;
    ops::TellListFull(full, list, told);
    report.Tell(told);
    if (!ok || !told.Ok) {
        return kExitFile;
    }
    Output output = OutputOf(options);
    return SaveAnchorList(list, output, report);
}

}  // namespace tagloom::cli
