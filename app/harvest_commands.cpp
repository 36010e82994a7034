#include "app/harvest_commands.h"

#include "app/anchor_list_commands.h"
#include "app/command_handlers.h"
#include "app/file_choice.h"
#include "app/messages.h"
#include "base/byte_source.h"
#include "input/current_file.h"

namespace tagloom {

void ReportHarvest(const Program& program, const HarvestResult& result) {
    if (result.ListFull) {
        ReportListFull(program);
    }
    ShowNotice(program, kAnchorsExtractedCaption, CountText(program.Anchors.Count()));
}

void HarvestFileAnchors(Program& program) {
    program.File.Ext = ".HTM";
    if (!ChooseFile(program, FileChoice::Open)) {
        return;
    }
    std::string prefix = HarvestPrefix(program.File);
    HarvestResult result;
    {
        FileSource source(program.File.Path);
        result = HarvestAnchors(source, prefix, program.Anchors);
    }
    ReportHarvest(program, result);
    UpdateCountLabel(program);
}

}  // namespace tagloom
