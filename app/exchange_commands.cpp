/*
 * Moves the anchor list in and out of the program as exchange records, through a file or the
 * clipboard, and writes it as a list page. Each file command puts its mask into program.File
 * before ChooseFile runs, then takes the chosen path back from there. Loading and pasting differ
 * only in their source: both feed the same record reader and finish through FinishAppending.
 */
#include "app/exchange_commands.h"

#include "anchors/exchange.h"
#include "app/anchor_list_commands.h"
#include "app/clipboard_source.h"
#include "app/command_handlers.h"
#include "app/file_choice.h"
#include "app/messages.h"
#include "base/byte_source.h"
#include "base/sink.h"
#include "ops/anchor_files.h"
#include "win/clipboard.h"

namespace tagloom {

bool PutAnchorsOnClipboard(const Program& program) {
    // Checked before any text is built, so a list that is too long leaves the clipboard untouched.
    if (!FitsOnClipboard(program.Anchors)) {
        Show(program, kClipboardTooLongCaption);
        return false;
    }
    StringSink records;
    WriteAnchorText(program.Anchors, records);
    return PutTextOnClipboard(program, records.Bytes);
}

void SaveAnchorFile(Program& program) {
    program.File.Ext = kAnchorFileExt;
    if (!ChooseFile(program, FileChoice::Save)) {
        return;
    }
    FileDestination to(program.File.Path);
    Show(program, ops::SaveAnchorList(program.Anchors, to));
}

void LoadAnchorFile(Program& program) {
    program.File.Ext = kAnchorFileExt;
    if (!ChooseFile(program, FileChoice::Open)) {
        return;
    }
    // Declared outside the block so that it outlives the source, which is destroyed before
    // FinishAppending runs.
    Outcome told;
    {
        FileSource source(program.File.Path);
        told = ops::LoadAnchorRecords(source, program.Anchors);
        ops::TellTooLarge(source, program.File.Path, told);
    }
    FinishAppending(program, told);
}

void CopyAnchors(Program& program) {
    if (PutAnchorsOnClipboard(program)) {
        Show(program, kAnchorsCopiedCaption);
    }
}

void PasteAnchors(Program& program) {
    Outcome told;
    {
        ClipboardSource source(program.MainWindow);
        told = ops::LoadAnchorRecords(source, program.Anchors);
    }
    FinishAppending(program, told);
}

void WriteListPageFile(Program& program) {
    // Name is set as well as Ext, so the dialog proposes a complete file name.
    program.File.Name = kListPageName;
    program.File.Ext = kListPageExt;
    if (!ChooseFile(program, FileChoice::Save)) {
        return;
    }
    FileDestination to(program.File.Path);
    Show(program, ops::WriteListPage(program.Anchors, to));
}

}  // namespace tagloom
