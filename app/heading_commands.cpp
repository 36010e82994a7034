#include <optional>
#include <string>

#include "app/command_handlers.h"
#include "app/exchange_commands.h"
#include "app/file_choice.h"
#include "app/messages.h"
#include "base/byte_source.h"
#include "input/current_file.h"
#include "input/headings.h"
#include "win/dialog.h"

namespace tagloom {

void HarvestHeadings(Program& program) {
    program.File.Ext = kHeadingsExt;
    if (!ChooseFile(program, FileChoice::Open)) {
        return;
    }
    std::optional<std::string> entry = win::InputBox(program.MainWindow, kHeadingLevelsTitle, "",
                                                     kHeadingLevelsProposed, kHeadingLevelsLength);
    if (!entry) {
        return;
    }
    std::optional<int> levels = ParseHeadingLevels(*entry);
    if (!levels) {
        ShowError(program, kBadHeadingLevelsCaption, *entry, Owner::Main);
        return;
    }
    std::string prefix = HarvestPrefix(program.File);
    AppendTally tally;
    {
        FileSource source(program.File.Path);
        tally = HarvestHeadings(source, prefix, *levels, program.Anchors);
    }
    FinishAppending(program, tally);
}

}  // namespace tagloom
