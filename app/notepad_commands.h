#pragma once
// Notepad for the anchor list and for files, and Write for the help document.

#include "app/program.h"

namespace tagloom {

// The topmost top-level window whose caption begins with "Notepad" (letter case counts)
// becomes program.NotepadWindow; false when there is none.
bool FindNotepad(Program& program);
// Hands the anchor list to Notepad through the clipboard and shows the transfer window;
// false while no Notepad window is there.
bool PasteAnchorsIntoNotepad(Program& program);

}  // namespace tagloom
