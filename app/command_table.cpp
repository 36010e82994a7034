#include "app/command_table.h"

#include <array>

#include "app/command_handlers.h"

namespace tagloom {

namespace {

// Every button of the main window, by control id. To add a command: write its handler,
// void Name(Program&), in the handler file given in app/command_handlers.h, and put its
// name in place of nullptr in its row here. Rows are grouped by handler file, one row a
// line, so each file's rows change without touching the others'.
constexpr std::array<Command, 23> kCommands{{
    // app/harvest_commands.cpp, app/anchor_list_commands.cpp, app/about.cpp
    {101, HarvestFileAnchors},
    {124, SortAnchorList},
    {129, DeleteAnchors},
    {120, ShowAbout},

    // app/exchange_commands.cpp
    {102, SaveAnchorFile},
    {103, LoadAnchorFile},
    {106, CopyAnchors},
    {113, PasteAnchors},
    {123, WriteListPageFile},

    // app/heading_commands.cpp
    {115, HarvestFileHeadings},

    // app/rewrite_commands.cpp
    {104, AutoLinkFile},
    {105, AutoAnchor},
    {117, AnchorHeadings},

    // app/convert_commands.cpp
    {110, ConvertOutlineFile},
    {118, ConvertIndexFile},
    {121, ConvertThesaurusFile},

    // app/viewer_commands.cpp, app/viewer_settings.cpp, app/extract_commands.cpp
    {116, SwitchToViewer},
    {127, ViewSourceInViewer},
    {128, ViewerSetupDialog},
    {126, ExtractClipboardAnchors},

    // app/notepad_commands.cpp
    {107, ViewAnchorsInNotepad},
    {108, ShowHelp},
    {109, ViewFileInNotepad},
}};

}  // namespace

std::span<const Command> CommandTable() {
    return kCommands;
}

void RunCommand(Program& program, std::uint16_t id) {
    for (const Command& command : kCommands) {
        if (command.Id == id) {
            if (command.Handler != nullptr) {
                command.Handler(program);
            }
            return;
        }
    }
}

}  // namespace tagloom
