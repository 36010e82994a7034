#pragma once
// The operations of the main window's buttons, one function per button. Each is defined
// in the handler file named beside it; the command table (command_table.cpp) maps the
// control ids to them.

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
void SaveAnchorFile(Program& program);       // "< &Save"
void LoadAnchorFile(Program& program);       // "&Load >"
void CopyAnchors(Program& program);          // "< &Copy"
void PasteAnchors(Program& program);         // "&Paste >"
void WriteAnchorListPage(Program& program);  // "To HT&ML >"
// app/heading_commands.cpp
void HarvestHeadings(Program& program);  // "< &Headings"

// app/rewrite_commands.cpp
void AutoLink(Program& program);        // "Auto&link }"
void AutoAnchor(Program& program);      // "Auto&anchor }"
void AnchorHeadings(Program& program);  // "Anchor h&eadings"

// app/convert_commands.cpp
void ConvertIndentedOutline(Program& program);  // "&Indented >"
void ConvertIndex(Program& program);            // "I&ndex >"
void ConvertThesaurus(Program& program);        // "&Thesaurus >"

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
