/*
 * Turns the mask in program.File into a chosen path, and for documents goes on to read the whole
 * file into memory. Callers set Name or Ext first; after a choice the same object describes the
 * real file.
 */
#include "app/file_choice.h"

#include "app/messages.h"
#include "win/common_dialogs.h"
#include "win/dialog.h"

namespace tagloom {

bool ChooseFile(Program& program, FileChoice kind) {
    win::OPENFILENAME ofn;
    ofn.hwndOwner = program.MainWindow;
    // The whole mask is offered: names here are not cut to 8 + 3 characters.
    ofn.lpstrFile = program.File.Mask();
    bool chosen;
    if (kind == FileChoice::Open) {
        ofn.lpstrTitle = "File Open";
        chosen = win::GetOpenFileName(ofn);
    } else {
        ofn.lpstrTitle = "File Save As";
        chosen = win::GetSaveFileName(ofn);
    }
    if (!chosen) {
        return false;
    }
    // Reached only after a choice: lpstrFile, which went in as the mask, is now taken as the
    // chosen path.
    program.File.SetFromPath(ofn.lpstrFile);
    win::SetDlgItemText(program.MainWindow, kStatusLabelId, program.File.Path);
    return true;
}

std::optional<DocumentBuffer> LoadDocument(Program& program) {
    program.File.Ext = ".*";
    if (!ChooseFile(program, FileChoice::Open)) {
        return std::nullopt;
    }
    // The buffer is handed out only for Loaded; each refusal drops it and returns nothing.
    DocumentBuffer buffer;
    switch (ReadDocumentFile(program.File.Path, buffer)) {
        case LoadResult::Loaded:
            return buffer;
        case LoadResult::CannotOpen:
            Show(program, kCouldNotOpenFileCaption, program.File.Path);
            return std::nullopt;
        case LoadResult::TooLarge:
            Show(program, kFileTooLargeCaption, program.File.Path);
            return std::nullopt;
        case LoadResult::NoMemory:
            Show(program, kNoMemoryForFileCaption, program.File.Path);
            return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace tagloom
