#include "app/exchange_commands.h"

#include "anchors/exchange.h"
#include "anchors/list_page.h"
#include "anchors/messages.h"
#include "app/anchor_list_commands.h"
#include "app/clipboard_source.h"
#include "app/command_handlers.h"
#include "app/file_choice.h"
#include "app/messages.h"
#include "base/byte_source.h"
#include "base/sink.h"
#include "win/clipboard.h"

namespace tagloom {

namespace {

// Writes the list to the chosen file, created anew. The file is closed before the
// message so that a failure of the last buffer's write is reported too.
void WriteListFile(const Program& program, std::string_view doneCaption,
                   void (*writer)(const AnchorList&, Sink&)) {
    FileSink file(program.File.Path);
    writer(program.Anchors, file);
    if (file.Close()) {
        ShowNotice(program, doneCaption, program.File.Path);
    } else {
        ShowError(program, kErrorCreatingFileCaption, program.File.Path);
    }
}

}  // namespace

bool PutAnchorsOnClipboard(const Program& program) {
    if (!FitsOnClipboard(program.Anchors)) {
        ShowError(program, kClipboardTooLongCaption, {}, Owner::Main);
        return false;
    }
    StringSink records;
    WriteAnchorText(program.Anchors, records);
    return PutTextOnClipboard(program, records.Bytes);
}

void FinishAppending(const Program& program, const AppendTally& tally) {
    if (tally.ListFull()) {
        ReportListFull(program);
    }
    UpdateCountLabel(program);
}

void SaveAnchorFile(Program& program) {
    program.File.Ext = kAnchorFileExt;
    if (!ChooseFile(program, FileChoice::Save)) {
        return;
    }
    WriteListFile(program, kAnchorsSavedCaption, WriteAnchorText);
}

void LoadAnchorFile(Program& program) {
    program.File.Ext = kAnchorFileExt;
    if (!ChooseFile(program, FileChoice::Open)) {
        return;
    }
    AppendTally tally;
    {
        FileSource source(program.File.Path);
        tally = ParseAnchorText(source, program.Anchors);
    }
    FinishAppending(program, tally);
}

void CopyAnchors(Program& program) {
    if (PutAnchorsOnClipboard(program)) {
        ShowNotice(program, kAnchorsCopiedCaption, {}, Owner::Main);
    }
}

void PasteAnchors(Program& program) {
    AppendTally tally;
    {
        ClipboardSource source(program.MainWindow);
        tally = ParseAnchorText(source, program.Anchors);
    }
    FinishAppending(program, tally);
}

void WriteAnchorListPage(Program& program) {
    program.File.Name = kListPageName;
    program.File.Ext = kListPageExt;
    if (!ChooseFile(program, FileChoice::Save)) {
        return;
    }
    WriteListFile(program, kHtmlFileCreatedCaption, WriteAnchorListPage);
}

}  // namespace tagloom
