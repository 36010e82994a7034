#pragma once
// The operations of the main window's buttons, one function per button. Each is defined
// in the handler file named beside it; the command table (command_table.cpp) maps the
// control ids to them.

#include "app/program.h"

namespace tagloom {

// app/harvest_commands.cpp
void HarvestFileAnchors(Program& program);  // 101 "< A&nchors"
// app/anchor_list_commands.cpp
void SortAnchorList(Program& program);  // 124 "S&ort"
void DeleteAnchors(Program& program);   // 129 "&Delete"
// app/about.cpp
void ShowAbout(Program& program);  // 120 "About"

// app/exchange_commands.cpp
void SaveAnchorFile(Program& program);       // 102 "< &Save"
void LoadAnchorFile(Program& program);       // 103 "&Load >"
void CopyAnchors(Program& program);          // 106 "< &Copy"
void PasteAnchors(Program& program);         // 113 "&Paste >"
void WriteListPageFile(Program& program);  // 123 "To HT&ML >"
// app/heading_commands.cpp
void HarvestFileHeadings(Program& program);  // 115 "< &Headings"

// app/rewrite_commands.cpp
void AutoLinkFile(Program& program);        // 104 "Auto&link }"
void AutoAnchor(Program& program);      // 105 "Auto&anchor }"
void AnchorHeadings(Program& program);  // 117 "Anchor h&eadings"

// app/convert_commands.cpp
void ConvertOutlineFile(Program& program);  // 110 "&Indented >"
void ConvertIndexFile(Program& program);            // 118 "I&ndex >"
void ConvertThesaurusFile(Program& program);        // 121 "&Thesaurus >"

// app/viewer_commands.cpp, app/viewer_settings.cpp, app/extract_commands.cpp
void SwitchToViewer(Program& program);           // 116 "< Switch To&/"
void ViewSourceInViewer(Program& program);       // 127 "< Sou&rce"
void ViewerSetupDialog(Program& program);        // 128 "Set&up"
void ExtractClipboardAnchors(Program& program);  // 126 " Extract >"
// app/notepad_commands.cpp
void ViewAnchorsInNotepad(Program& program);  // 107 " &View >"
void ShowHelp(Program& program);              // 108 "&Help"
void ViewFileInNotepad(Program& program);     // 109 "Vie&w >"

}  // namespace tagloom
