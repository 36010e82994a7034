// "Auto&link }", "Auto&anchor }" and "Anchor h&eadings": the dialogs and messages around
// the rewriting engines.

#include <optional>
#include <string>

#include "app/anchor_list_commands.h"
#include "app/command_handlers.h"
#include "app/file_choice.h"
#include "app/messages.h"
#include "input/current_file.h"
#include "ops/rewrite.h"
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
    ops::Placement placement;
    if (mode == AnchorMode::AnchorTexts) {
        placement = ops::PlaceAnchorTexts(*doc, program.Anchors);
    } else {
        placement = ops::PlaceHeadingAnchors(*doc, HarvestPrefix(program.File), program.Anchors);
        FinishAppending(program, placement.Told);
    }
    if (!AskLinkText(program, program.Options.AnchorLinkText)) {
        return;
    }
    FileDestination to(program.File.Path);
    Show(program,
         ops::WriteAnchoredCopy(*doc, placement.Hits, program.Options.AnchorLinkText, to));
}

}  // namespace

void AutoAnchor(Program& program) {
    AnchorDocument(program, AnchorMode::AnchorTexts);
}

void AnchorHeadings(Program& program) {
    AnchorDocument(program, AnchorMode::Headings);
}

void AutoLinkFile(Program& program) {
    std::optional<DocumentBuffer> doc = LoadDocument(program);
    if (!doc || doc->Size() == 0 || !ChooseOutputFile(program) ||
        !AskLinkText(program, program.Options.LinkText)) {
        return;
    }
    FileDestination to(program.File.Path);
    Show(program, ops::LinkDocument(*doc, program.Anchors, HarvestPrefix(program.File),
                                    program.Options.LinkText, to));
}

}  // namespace tagloom
