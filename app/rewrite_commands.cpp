// "Auto&link }", "Auto&anchor }" and "Anchor h&eadings": the dialogs and messages around
// the rewriting engines.

#include <optional>
#include <string>

#include "anchors/messages.h"
#include "app/anchor_list_commands.h"
#include "app/command_handlers.h"
#include "app/file_choice.h"
#include "app/messages.h"
#include "base/sink.h"
#include "input/current_file.h"
#include "rewrite/anchored_writer.h"
#include "rewrite/auto_link.h"
#include "rewrite/hit_list.h"
#include "rewrite/messages.h"
#include "rewrite/placement_scan.h"
#include "win/dialog.h"

namespace tagloom {

namespace {

// The "Text for links:" dialog over one of the two link-text settings; false on Cancel.
bool AskLinkText(Program& program, std::string& setting) {
    std::optional<std::string> entered = win::InputBox(program.MainWindow, kTextForLinksCaption,
                                                       kTextForLinksPrompt, setting, kMaxLinkText);
    if (!entered) {
        return false;
    }
    setting = *entered;
    return true;
}

// The output file is chosen after the document is loaded; it may be that document.
bool ChooseOutputFile(Program& program) {
    program.File.Ext = ".HTM";
    return ChooseFile(program, FileChoice::Save);
}

enum class AnchorMode { AnchorTexts = 0, Headings = 1 };

void AnchorDocument(Program& program, AnchorMode mode) {
    std::optional<DocumentBuffer> doc = LoadDocument(program);
    if (!doc || !ChooseOutputFile(program)) {
        return;
    }
    HitList hits;
    if (mode == AnchorMode::AnchorTexts) {
        ScanAnchorTexts(*doc, program.Anchors, hits);
    } else {
        AppendTally tally = ScanHeadings(*doc, HarvestPrefix(program.File), program.Anchors, hits);
        if (tally.ListFull()) {
            ReportListFull(program);
        }
        UpdateCountLabel(program);
    }
    if (!AskLinkText(program, program.Options.AnchorLinkText)) {
        return;
    }
    ShowNotice(program, kAnchorsAddedCaption, CountText(hits.size()));
    FileSink out(program.File.Path);
    std::string stamp = RunStamp(FileDateTime(out.Fd()));
    WriteAnchoredDocument(*doc, hits, program.Options.AnchorLinkText, stamp, out);
    // A file that could not be made or written whole is said so, after the count.
    if (!out.Close()) {
        ShowError(program, kErrorCreatingFileCaption, program.File.Path);
    }
}

}  // namespace

void AutoAnchor(Program& program) {
    AnchorDocument(program, AnchorMode::AnchorTexts);
}

void AnchorHeadings(Program& program) {
    AnchorDocument(program, AnchorMode::Headings);
}

void AutoLink(Program& program) {
    std::optional<DocumentBuffer> doc = LoadDocument(program);
    if (!doc || doc->Size() == 0 || !ChooseOutputFile(program) ||
        !AskLinkText(program, program.Options.LinkText)) {
        return;
    }
    FileSink out(program.File.Path);
    std::uint64_t links =
        AutoLink(*doc, program.Anchors, HarvestPrefix(program.File), program.Options.LinkText, out);
    // In place of the count: a count of links in a file that is not there would mislead.
    if (!out.Close()) {
        ShowError(program, kErrorCreatingFileCaption, program.File.Path);
        return;
    }
    ShowNotice(program, kLinksAddedCaption, CountText(links));
}

}  // namespace tagloom
