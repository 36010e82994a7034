/*
 * Extracts anchors from a chosen file into the anchor list, then shows the outcome and refreshes
 * the count label.
 */
#include "app/anchor_list_commands.h"
#include "app/command_handlers.h"
#include "app/file_choice.h"
#include "app/messages.h"
#include "base/byte_source.h"
#include "input/current_file.h"
#include "ops/anchor_files.h"

namespace tagloom {

void HarvestFileAnchors(Program& program) {
    program.File.Ext = ".HTM";
    if (!ChooseFile(program, FileChoice::Open)) {
        return;
    }
    Outcome told;
    {
        FileSource source(program.File.Path);
        // The prefix is made from program.File, so it depends on ChooseFile having succeeded
        // first.
        told = ops::CollectAnchors(source, HarvestPrefix(program.File), program.Anchors);
        ops::TellTooLarge(source, program.File.Path, told);
    }
    Show(program, told);
    UpdateCountLabel(program);
}

}  // namespace tagloom
