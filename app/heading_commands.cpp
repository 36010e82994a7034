/*
 * Collects headings from a chosen file into the anchor list, limited by a levels entry the user
 * types after choosing the file.
 */
#include <optional>
#include <string>

#include "app/anchor_list_commands.h"
#include "app/command_handlers.h"
#include "app/file_choice.h"
#include "app/messages.h"
#include "base/byte_source.h"
#include "input/current_file.h"
#include "input/headings.h"
#include "ops/anchor_files.h"
#include "win/dialog.h"

namespace tagloom {

void HarvestFileHeadings(Program& program) {
    program.File.Ext = kHeadingsExt;
    if (!ChooseFile(program, FileChoice::Open)) {
        return;
    }
    std::optional<std::string> entry = win::InputBox(program.MainWindow, kHeadingLevelsTitle, "",
                                                     kHeadingLevelsProposed, kHeadingLevelsLength);
    // No value means the prompt was cancelled, which ends the command silently.
    if (!entry) {
        return;
    }
    // Parsed before the source is created, so a bad entry is shown as typed and the list stays as
    // it was.
    std::optional<int> levels = ParseHeadingLevels(*entry);
    if (!levels) {
        Show(program, kBadHeadingLevelsCaption, *entry);
        return;
    }
    Outcome told;
    {
        FileSource source(program.File.Path);
        told = ops::CollectHeadings(source, HarvestPrefix(program.File), *levels, program.Anchors);
        ops::TellTooLarge(source, program.File.Path, told);
    }
    FinishAppending(program, told);
}

}  // namespace tagloom
