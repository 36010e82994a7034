/*
 * Reads the clipboard by copying its text whole into a memory source, and writes it by turning
 * failures into a message and false.
 */
#include "app/clipboard_source.h"

#include "app/messages.h"
#include "win/clipboard.h"

namespace tagloom {

namespace {

std::string ClipboardTextCopy(win::HWND owner) {
    win::ClipboardSession clipboard(owner);
    // No text becomes an empty string here.
    return clipboard.Text().value_or(std::string());
}

}  // namespace

ClipboardSource::ClipboardSource(win::HWND owner) : MemorySource(ClipboardTextCopy(owner)) {}

bool PutTextOnClipboard(const Program& program, std::string_view text) {
    switch (win::PutClipboardText(program.MainWindow, text)) {
        case win::PutResult::Done:
            return true;
        case win::PutResult::NoMemory:
            Show(program, kInsufficientMemoryCaption);
            return false;
        case win::PutResult::NotOpened:
            Show(program, kCouldNotOpenClipboardCaption);
            return false;
    }
    // Reached only by a result outside the cases above; shows no message.
    return false;
}

}  // namespace tagloom
