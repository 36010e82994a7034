#include "app/command_table.h"

#include <array>

#include "app/command_handlers.h"

namespace tagloom {

namespace {

// Every button of the main window, by control id. To add a command: give its button an
// id in app/control_ids.h, write its handler, void Name(Program&), in the handler file
// given in app/command_handlers.h, and add its row here. Rows are grouped by handler
// file, one row a line, so each file's rows change without touching the others'.
constexpr auto kCommands = std::to_array<Command>({
    // app/harvest_commands.cpp, app/anchor_list_commands.cpp, app/about.cpp
    {kAnchorsButtonId, HarvestFileAnchors},
    {kSortButtonId, SortAnchorList},
    {kDeleteButtonId, DeleteAnchors},
    {kAboutButtonId, ShowAbout},

    // app/exchange_commands.cpp
    {kSaveButtonId, SaveAnchorFile},
    {kLoadButtonId, LoadAnchorFile},
    {kCopyButtonId, CopyAnchors},
    {kPasteButtonId, PasteAnchors},
    {kToHtmlButtonId, WriteListPageFile},

    // app/heading_commands.cpp
    {kHeadingsButtonId, HarvestFileHeadings},

    // app/rewrite_commands.cpp
    {kAutolinkButtonId, AutoLinkFile},
    {kAutoanchorButtonId, AutoAnchor},
    {kAnchorHeadingsButtonId, AnchorHeadings},

    // app/convert_commands.cpp
    {kIndentedButtonId, ConvertOutlineFile},
    {kIndexButtonId, ConvertIndexFile},
    {kThesaurusButtonId, ConvertThesaurusFile},

    // app/viewer_commands.cpp, app/viewer_settings.cpp, app/extract_commands.cpp
    {kSwitchToButtonId, SwitchToViewer},
    {kSourceButtonId, ViewSourceInViewer},
    {kSetupButtonId, ViewerSetupDialog},
    {kExtractButtonId, ExtractClipboardAnchors},

    // app/notepad_commands.cpp
    {kViewAnchorsButtonId, ViewAnchorsInNotepad},
    {kHelpButtonId, ShowHelp},
    {kViewFileButtonId, ViewFileInNotepad},
});

}  // namespace

std::span<const Command> CommandTable() {
    return kCommands;
}

void RunCommand(Program& program, std::uint16_t id) {
    for (const Command& command : kCommands) {
        if (command.Id == id) {
            command.Handler(program);
            return;
        }
    }
}

}  // namespace tagloom
