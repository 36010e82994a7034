#pragma once
// The operations of the main window's buttons, one function per button. Each is defined
// in the handler file named beside it; the command table (command_table.cpp) maps the
// control ids to them. A button that runs an engine of the same name on a chosen file is
// named for the file (AutoLinkFile runs AutoLink), so that no name stands for both.

#include "app/program.h"

namespace tagloom {

// app/harvest_commands.cpp
void HarvestFileAnchors(Program& program);  // "< A&nchors"
// app/anchor_list_commands.cpp
void SortAnchorList(Program& program);  // "S&ort"
void DeleteAnchors(Program& program);   // "&Delete"
// app/about.cpp
void ShowAbout(Program& program);  // "About"

// app/exchange_commands.cpp
void SaveAnchorFile(Program& program);     // "< &Save"
void LoadAnchorFile(Program& program);     // "&Load >"
void CopyAnchors(Program& program);        // "< &Copy"
void PasteAnchors(Program& program);       // "&Paste >"
void WriteListPageFile(Program& program);  // "To HT&ML >"
// app/heading_commands.cpp
void HarvestFileHeadings(Program& program);  // "< &Headings"

// app/rewrite_commands.cpp
void AutoLinkFile(Program& program);    // "Auto&link }"
void AutoAnchor(Program& program);      // "Auto&anchor }"
void AnchorHeadings(Program& program);  // "Anchor h&eadings"

// app/convert_commands.cpp
void ConvertOutlineFile(Program& program);    // "&Indented >"
void ConvertIndexFile(Program& program);      // "I&ndex >"
void ConvertThesaurusFile(Program& program);  // "&Thesaurus >"

// app/viewer_commands.cpp, app/viewer_settings.cpp, app/extract_commands.cpp
void SwitchToViewer(Program& program);           // "< Switch To&/"
void ViewSourceInViewer(Program& program);       // "< Sou&rce"
void ViewerSetupDialog(Program& program);        // "Set&up"
void ExtractClipboardAnchors(Program& program);  // " Extract >"
// app/notepad_commands.cpp
void ViewAnchorsInNotepad(Program& program);  // " &View >"
void ShowHelp(Program& program);              // "&Help"
void ViewFileInNotepad(Program& program);     // "Vie&w >"

}  // namespace tagloom
