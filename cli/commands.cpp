#include "cli/commands.h"

#include <sys/stat.h>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <limits>
#include <string>
#include <utility>

#include "anchors/anchor_list.h"
#include "anchors/exchange.h"
#include "anchors/list_page.h"
#include "anchors/messages.h"
#include "base/byte_source.h"
#include "cli/files.h"
#include "convert/index.h"
#include "convert/messages.h"
#include "convert/options.h"
#include "convert/outline.h"
#include "convert/thesaurus_page.h"
#include "input/harvest.h"
#include "input/headings.h"
#include "rewrite/anchored_writer.h"
#include "rewrite/auto_link.h"
#include "rewrite/hit_list.h"
#include "rewrite/messages.h"
#include "rewrite/placement_scan.h"
#include "thesaurus/line.h"

namespace tagloom::cli {

namespace {

// The link texts of the window at start-up: AnchorLinkText and LinkText.
inline constexpr std::string_view kStartUpAnchorLinkText = "*";
inline constexpr std::string_view kStartUpLinkText = "";

// The file name (or URL) a command takes as its own: --as when given, else the file's name;
// standard input has none.
std::string OwnNameOf(const Options& options, const std::string& path) {
    if (options.As) {
        return *options.As;
    }
    return path == kStandardStream ? std::string() : FileNameOf(path);
}

// Reports anchors a full list refused, as the window does; true when there were none.
bool CheckFull(bool listFull, const AnchorList& list, Report& report) {
    if (listFull) {
        report.Stop(kAnchorListFullCaption, CountText(list.Count()));
    }
    return !listFull;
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
        ok = CheckFull(ParseAnchorText(source, list).ListFull(), list, report) && ok;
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

// A file, or standard output for none or "-".
Output OutputNamed(const std::optional<std::string>& name) {
    if (name && *name != kStandardStream) {
        return Output::ToFile(*name);
    }
    return Output::ToStandard();
}

Output OutputOf(const Options& options) {
    return OutputNamed(options.Output);
}

// Opens `output`, has `write` fill it and finishes it. A failure is told with its caption
// and the output's name; then what the writer has to tell.
template <typename Writer>
int WriteOutput(Output& output, Report& report, std::string_view cannotCreate,
                std::string_view cannotWrite, Writer&& write) {
    if (!output.Open()) {
        report.Stop(cannotCreate, output.Name(), output.Error());
        return kExitFile;
    }
    Written written = write(output.Bytes());
    if (!output.Finish()) {
        report.Stop(cannotWrite, output.Name(), output.Error());
        return kExitFile;
    }
    if (!written.Caption.empty()) {
        report.Notice(written.Caption, written.Body);
    }
    return written.Ok ? kExitOk : kExitFile;
}

// The notice that names the file written; none for standard output.
Written FileNotice(const Output& output, std::string_view caption) {
    return output.IsFile() ? Written{caption, output.Name()} : Written{};
}

// The list as anchor exchange text, as "< &Save" writes it.
int SaveAnchorList(const AnchorList& list, Output& output, Report& report) {
    return WriteOutput(output, report, kErrorCreatingFileCaption, kErrorCreatingFileCaption,
                       [&](Sink& sink) {
                           WriteAnchorText(list, sink);
                           return FileNotice(output, kAnchorsSavedCaption);
                       });
}

// One input into `output`; its status.
int Convert(Report& report, const Conversion& conversion, const std::string& input, Output& output,
            const std::string& ownName) {
    std::size_t limit =
        conversion.DocumentLimit ? kMaxDocumentSize : std::numeric_limits<std::size_t>::max();
    std::optional<std::string> bytes = ReadInputTold(input, report, limit, conversion.Reading);
    if (!bytes) {
        return kExitFile;
    }
    DocumentBuffer document{std::move(*bytes)};
    return WriteOutput(output, report, conversion.CannotCreate, conversion.CannotWrite,
                       [&](Sink&) { return conversion.Write(document, ownName, output, report); });
}

// The date and time the generated names of a run come from: the output file's, as the
// window takes them; the clock's for standard output. SOURCE_DATE_EPOCH, when set to a
// number of seconds, stands for both, so that a build gives the same bytes every time.
std::int32_t StampDateTime(const Output& output) {
    const char* fixed = std::getenv("SOURCE_DATE_EPOCH");
    if (fixed == nullptr && output.Fd() >= 0) {
        return FileDateTime(output.Fd());
    }
    time_t when = std::time(nullptr);
    if (fixed != nullptr) {
        char* end = nullptr;
        long long seconds = std::strtoll(fixed, &end, 10);
        if (end != fixed && *end == '\0') {
            when = static_cast<time_t>(seconds);
        }
    }
    std::tm local{};
    if (::localtime_r(&when, &local) == nullptr) {
        return 0;
    }
    return PackFatDateTime(local);
}

// The text of generated links: the window's setting at start-up unless given.
std::optional<std::string> LinkTextOf(const Options& options, std::string_view startUp) {
    std::string text = options.LinkText.value_or(std::string(startUp));
    if (text.size() > kMaxLinkText) {
        UsageError(options.Command,
                   "a link text holds at most " + std::to_string(kMaxLinkText) + " characters");
        return std::nullopt;
    }
    return text;
}

// The anchor list of --anchors, when given.
bool LoadGivenAnchors(const Options& options, AnchorList& list, Report& report) {
    return !options.Anchors || LoadAnchorLists({*options.Anchors}, list, report);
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
        struct stat st {};
        if (::stat(input.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
            report.Error(input + " is not a regular file, so it is not replaced");
            status = kExitFile;
            continue;
        }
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
        bool ok = CheckFull(result.ListFull, list, report);
        report.Notice(kAnchorsExtractedCaption, CountText(list.Count()));
        return ok;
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
        return CheckFull(HarvestHeadings(source, prefix, *levels, list).ListFull(), list, report);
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
    return WriteOutput(output, report, kErrorCreatingFileCaption, kErrorCreatingFileCaption,
                       [&](Sink& sink) {
                           WriteAnchorListPage(list, sink);
                           return FileNotice(output, kHtmlFileCreatedCaption);
                       });
}

namespace {

// The rewriting commands around their engine: the link text (the window's setting at
// start-up unless given), the anchor list, and "Error in creating file:" for an output that
// cannot be written. `listReady` tells whether the list was had and the files were run.
int RunRewrite(const Options& options, Report& report, bool listNeeded,
               std::string_view startUpLinkText, AnchorList& list, bool& listReady,
               const std::function<Written(const DocumentBuffer& doc, const std::string& ownName,
                                           const std::string& linkText, Output& output)>& write) {
    if (listNeeded && !options.Anchors) {
        return UsageError(options.Command, "no anchor list: --anchors LIST.ANC is needed");
    }
    std::optional<std::string> linkText = LinkTextOf(options, startUpLinkText);
    if (!linkText) {
        return kExitUsage;
    }
    if (!LoadGivenAnchors(options, list, report)) {
        return kExitFile;
    }
    listReady = true;
    Conversion conversion;
    conversion.CannotCreate = kErrorCreatingFileCaption;
    conversion.CannotWrite = kErrorCreatingFileCaption;
    conversion.Write = [&](const DocumentBuffer& doc, const std::string& ownName, Output& output,
                           Report&) { return write(doc, ownName, *linkText, output); };
    return RunConversion(options, report, conversion);
}

// The count of hits, told before anything is written as the window does, then the copy.
void WriteAnchored(const DocumentBuffer& doc, const HitList& hits, const std::string& linkText,
                   Output& output, Report& report) {
    report.Notice(kAnchorsAddedCaption, CountText(hits.size()));
    WriteAnchoredDocument(doc, hits, linkText, RunStamp(StampDateTime(output)), output.Bytes());
}

}  // namespace

int RunAutoAnchor(const Options& options, Report& report) {
    AnchorList list;
    bool listReady = false;
    return RunRewrite(options, report, true, kStartUpAnchorLinkText, list, listReady,
                      [&](const DocumentBuffer& doc, const std::string&,
                          const std::string& linkText, Output& output) {
                          HitList hits;
                          ScanAnchorTexts(doc, list, hits);
                          WriteAnchored(doc, hits, linkText, output, report);
                          return Written{};
                      });
}

int RunAnchorHeadings(const Options& options, Report& report) {
    AnchorList list;
    bool listReady = false;
    int status =
        RunRewrite(options, report, false, kStartUpAnchorLinkText, list, listReady,
                   [&](const DocumentBuffer& doc, const std::string& ownName,
                       const std::string& linkText, Output& output) {
                       HitList hits;
                       // The list grows from file to file, as it does over runs of the button.
                       bool ok = CheckFull(ScanHeadings(doc, ownName + "#", list, hits).ListFull(),
                                           list, report);
                       WriteAnchored(doc, hits, linkText, output, report);
                       return Written{{}, {}, ok};
                   });
    // The anchors it appended are saved even when a file failed, never a list half read.
    if (listReady && options.SaveAnchors) {
        Output saved = OutputNamed(options.SaveAnchors);
        if (SaveAnchorList(list, saved, report) != kExitOk) {
            status = kExitFile;
        }
    }
    return status;
}

int RunAutoLink(const Options& options, Report& report) {
    AnchorList list;
    bool listReady = false;
    return RunRewrite(
        options, report, true, kStartUpLinkText, list, listReady,
        [&](const DocumentBuffer& doc, const std::string& ownName, const std::string& linkText,
            Output& output) {
            std::uint64_t links = AutoLink(doc, list, ownName + "#", linkText, output.Bytes());
            // The window stops at an empty document before it asks anything.
            return doc.Size() == 0 ? Written{} : Written{kLinksAddedCaption, CountText(links)};
        });
}

namespace {

// --head-levels: an unsigned 16-bit number, as the dialogs read their field, held as they
// hold it (above 32767 as 32767). What the field would not read is refused.
std::optional<std::int16_t> HeadLevelsOf(const Options& options) {
    if (!options.HeadLevels) {
        return std::int16_t{0};
    }
    const std::string& entry = *options.HeadLevels;
    std::uint32_t value = 0;
    bool read = !entry.empty() && entry.size() <= 5;
    for (char c : entry) {
        read = read && c >= '0' && c <= '9';
        value = value * 10 + static_cast<unsigned char>(c - '0');
    }
    if (!read || value > std::numeric_limits<std::uint16_t>::max()) {
        UsageError(options.Command, "not a number of head levels: " + entry);
        return std::nullopt;
    }
    return HeadLevelsFromField(value);
}

// The outline and index conversions: "File converted" or "Could not create file".
int RunConverter(const Options& options, Report& report,
                 std::function<void(const DocumentBuffer&, Sink&)> convert) {
    Conversion conversion;
    conversion.CannotCreate = kCouldNotCreateFile;
    conversion.CannotWrite = kCouldNotCreateFile;
    conversion.Write = [&](const DocumentBuffer& doc, const std::string&, Output& output, Report&) {
        convert(doc, output.Bytes());
        return FileNotice(output, kFileConverted);
    };
    return RunConversion(options, report, conversion);
}

}  // namespace

int RunIndented(const Options& options, Report& report) {
    std::optional<std::int16_t> headLevels = HeadLevelsOf(options);
    if (!headLevels) {
        return kExitUsage;
    }
    return RunConverter(options, report, [&](const DocumentBuffer& doc, Sink& sink) {
        ConvertIndentedOutline(doc, *headLevels, sink);
    });
}

int RunIndex(const Options& options, Report& report) {
    std::optional<std::int16_t> headLevels = HeadLevelsOf(options);
    if (!headLevels) {
        return kExitUsage;
    }
    IndexOptions index;
    index.HeadLevels = *headLevels;
    if (options.UrlTag) {
        if (options.UrlTag->size() > 1) {
            return UsageError(options.Command, "a URL tag is one character: " + *options.UrlTag);
        }
        index.UrlTag = UrlTagFromField(*options.UrlTag);
    }
    return RunConverter(options, report, [&](const DocumentBuffer& doc, Sink& sink) {
        ConvertIndex(doc, index, sink);
    });
}

int RunThesaurus(const Options& options, Report& report) {
    // The input is read whole before the output is made, so the output may be the input.
    Conversion conversion;
    conversion.DocumentLimit = false;
    conversion.Reading = {kCouldNotOpenInputFile, kInputReadFailed};
    conversion.CannotCreate = kCouldNotOpenOutputFile;
    conversion.CannotWrite = kOutputWriteFailed;
    conversion.Write = [](const DocumentBuffer& doc, const std::string&, Output& output, Report&) {
        ThesaurusPage page(output.Bytes());
        LineReader lines(doc.View());
        std::string line;
        while (lines.ReadLine(line)) {
            page.WriteLine(line);
        }
        return Written{};
    };
    return RunConversion(options, report, conversion);
}

}  // namespace tagloom::cli
