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
#include "base/byte_source.h"
#include "cli/files.h"
#include "convert/index.h"
#include "input/headings.h"
#include "ops/anchor_files.h"
#include "ops/convert.h"
#include "ops/options.h"
#include "ops/rewrite.h"
#include "ops/texts.h"
#include "rewrite/anchored_writer.h"
#include "thesaurus/line.h"

namespace tagloom::cli {

std::string OwnNameOf(const Options& options, const std::string& path) {
    if (options.As) {
        return *options.As;
    }
    return path == kStandardStream ? std::string() : FileNameOf(path);
}

namespace {

// Tells what an operation told; true when it did not fail.
bool Told(const Outcome& outcome, Report& report) {
    report.Tell(outcome);
    return outcome.Ok;
}

// Appends the records of every anchor list named, as "&Load >" does with each. Every
// list that cannot be read is reported; false when one could not or the list filled.
bool LoadAnchorLists(const std::vector<std::string>& names, AnchorList& list, Report& report) {
    bool ok = true;
    for (const std::string& name : names) {
        // Read as the bytes arrive; a full list refuses the rest quickly, and the bound ends
        // an input that never gives a record.
        StreamSource source(name);
        bool loaded = Told(ops::LoadAnchorRecords(source.Bytes(), list), report);
        ok = loaded && TellRead(source.Status(), source.Error(), name, report) && ok;
    }
    return ok;
}

// Runs `harvest` over every input with the prefix of its name. Every input that cannot be
// read is told; false when one could not or a harvest failed.
template <typename Harvest>
bool HarvestEach(const Options& options, Report& report, Harvest&& harvest) {
    bool ok = true;
    for (const std::string& name : options.Inputs) {
        StreamSource source(name);
        if (!source.Bytes().Ok()) {
            ok = TellRead(source.Status(), source.Error(), name, report) && ok;
            continue;
        }
        // A full list is told by the harvest; what the input held beyond it does not matter.
        bool harvested = harvest(source.Bytes(), OwnNameOf(options, name) + "#");
        ok = harvested && TellRead(source.Status(), source.Error(), name, report) && ok;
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

}  // namespace

Output OutputOf(const Options& options) {
    return OutputNamed(options.Output);
}

namespace {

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

// An output as the operations' destination.
class OutputDestination : public Destination {
  public:
    explicit OutputDestination(Output& output) : output_(output) {}
    bool Open() override { return output_.Open(); }
    Sink& Bytes() override { return output_.Bytes(); }
    bool Finish() override { return output_.Finish(); }
    const std::string& Name() const override { return output_.Name(); }
    int Error() const override { return output_.Error(); }
    std::int32_t DateTime() const override { return StampDateTime(output_); }
    bool IsFile() const override { return output_.IsFile(); }

  private:
    Output& output_;
};

}  // namespace

int SaveAnchorList(const AnchorList& list, Output& output, Report& report) {
    OutputDestination to(output);
    return Told(ops::SaveAnchorList(list, to), report) ? kExitOk : kExitFile;
}

namespace {

// One input into `output`; its status.
int Convert(Report& report, const Conversion& conversion, const std::string& input, Output& output,
            const std::string& ownName) {
    if (conversion.Stream) {
        OutputDestination to(output);
        return conversion.Stream(input, to, report) ? kExitOk : kExitFile;
    }
    std::size_t limit =
        conversion.DocumentLimit ? kMaxDocumentSize : std::numeric_limits<std::size_t>::max();
    std::optional<std::string> bytes = ReadInputTold(input, report, limit, conversion.Reading);
    if (!bytes) {
        return kExitFile;
    }
    DocumentBuffer document{std::move(*bytes)};
    OutputDestination to(output);
    return Told(conversion.Write(document, ownName, to), report) ? kExitOk : kExitFile;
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
        Output output = Output::ToFile(input);
        if (Convert(report, conversion, input, output, OwnNameOf(options, input)) != kExitOk) {
            status = kExitFile;
        }
    }
    return status;
}

int RunAnchors(const Options& options, Report& report) {
    AnchorList list;
    bool ok = HarvestEach(options, report, [&](ByteSource& source, const std::string& prefix) {
        return Told(ops::CollectAnchors(source, prefix, list), report);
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
        return UsageError(options.Command, std::string(kBadHeadingLevelsCaption.Caption) + " " + entry);
    }
    AnchorList list;
    bool ok = HarvestEach(options, report, [&](ByteSource& source, const std::string& prefix) {
        return Told(ops::CollectHeadings(source, prefix, *levels, list), report);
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
    report.Tell(Message{kAnchorListSortedCaption, {}});
    Output output = OutputOf(options);
    return SaveAnchorList(list, output, report);
}

int RunPage(const Options& options, Report& report) {
    AnchorList list;
    if (!LoadAnchorLists(options.Inputs, list, report)) {
        return kExitFile;
    }
    Output output = OutputOf(options);
    OutputDestination to(output);
    return Told(ops::WriteListPage(list, to), report) ? kExitOk : kExitFile;
}

namespace {

// The rewriting commands around their engine: the link text (the window's setting at
// start-up unless given), the anchor list, and "Error in creating file:" for an output that
// cannot be written. `listReady` tells whether the list was had and the files were run.
int RunRewrite(const Options& options, Report& report, bool listNeeded,
               std::string_view startUpLinkText, AnchorList& list, bool& listReady,
               const std::function<Outcome(const DocumentBuffer& doc, const std::string& ownName,
                                           const std::string& linkText, Destination& to)>& write) {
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
    conversion.Write = [&](const DocumentBuffer& doc, const std::string& ownName,
                           Destination& to) { return write(doc, ownName, *linkText, to); };
    return RunConversion(options, report, conversion);
}

}  // namespace

int RunAutoAnchor(const Options& options, Report& report) {
    AnchorList list;
    bool listReady = false;
    return RunRewrite(options, report, true, kStartUpAnchorLinkText, list, listReady,
                      [&](const DocumentBuffer& doc, const std::string&,
                          const std::string& linkText, Destination& to) {
                          ops::Placement placement = ops::PlaceAnchorTexts(doc, list);
                          return ops::WriteAnchoredCopy(doc, placement.Hits, linkText, to);
                      });
}

int RunAnchorHeadings(const Options& options, Report& report) {
    AnchorList list;
    bool listReady = false;
    int status =
        RunRewrite(options, report, false, kStartUpAnchorLinkText, list, listReady,
                   [&](const DocumentBuffer& doc, const std::string& ownName,
                       const std::string& linkText, Destination& to) {
                       // The list grows from file to file, as it does over runs of the button.
                       ops::Placement placement =
                           ops::PlaceHeadingAnchors(doc, ownName + "#", list);
                       Outcome told = std::move(placement.Told);
                       told.Append(ops::WriteAnchoredCopy(doc, placement.Hits, linkText, to));
                       return told;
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
            Destination& to) { return ops::LinkDocument(doc, list, ownName + "#", linkText, to); });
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

// The outline and index conversions.
int RunConverter(const Options& options, Report& report,
                 std::function<Outcome(const DocumentBuffer&, Destination&)> convert) {
    Conversion conversion;
    conversion.Write = [&](const DocumentBuffer& doc, const std::string&, Destination& to) {
        return convert(doc, to);
    };
    return RunConversion(options, report, conversion);
}

}  // namespace

int RunIndented(const Options& options, Report& report) {
    std::optional<std::int16_t> headLevels = HeadLevelsOf(options);
    if (!headLevels) {
        return kExitUsage;
    }
    return RunConverter(options, report, [&](const DocumentBuffer& doc, Destination& to) {
        return ops::ConvertOutlineTo(doc, *headLevels, to);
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
    return RunConverter(options, report, [&](const DocumentBuffer& doc, Destination& to) {
        return ops::ConvertIndexTo(doc, index, to);
    });
}

int RunThesaurus(const Options& options, Report& report) {
    // Line by line as the input arrives; the page replaces a file only once it is whole, so
    // the output may be the input.
    Conversion conversion;
    conversion.Stream = [](const std::string& name, Destination& to, Report& report) {
        InputFile input(name);
        if (!input.Opened()) {
            report.Stop(kCouldNotOpenInputFile.Caption, name, input.Error());
            return false;
        }
        LineReader lines(input.Fd());
        return Told(ops::WriteThesaurusPage(lines, name, to), report);
    };
    return RunConversion(options, report, conversion);
}

}  // namespace tagloom::cli
