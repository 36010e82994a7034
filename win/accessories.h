#pragma once
// The programs that come with the desktop: Notepad, a plain text editor, and Write, which
// shows a document read-only. WinExec starts them as "NOTEPAD.EXE" and "WRITE.EXE".

#include <string>

#include "win/types.h"

namespace win {

inline constexpr const char* kNotepadClass = "Notepad";
inline constexpr const char* kWriteClass = "Write";
inline constexpr int kDocumentEditId = 15;

// Notepad's commands (WM_COMMAND ids to its top-level window).
inline constexpr int kNotepadSelectAll = 7;
inline constexpr int kNotepadNew = 9;
inline constexpr int kNotepadOpen = 10;
inline constexpr int kNotepadSave = 11;
inline constexpr int kNotepadSaveAs = 12;

// A Notepad window captioned "Notepad - " and the file's name, or "Notepad - (Untitled)";
// its first child is its edit control. `file` is one file name (the whole tail of the
// command line), opened byte for byte; a name that does not exist yet is a new file of
// that name, and a mask or nothing gives an untitled window. Closing it with changes
// asks whether to save them.
HWND StartNotepad(const std::string& file, int show);

// A Write window captioned "Write - " and the file's name that shows the file read-only.
HWND StartWrite(const std::string& file, int show);

// Registers both with the desktop's programs.
void RegisterAccessories();

}  // namespace win
