#include <optional>
#include <string>

#include "app/anchor_list_commands.h"
#include "app/clipboard_source.h"
#include "app/command_handlers.h"
#include "app/messages.h"
#include "app/viewer_commands.h"
#include "ops/anchor_files.h"
#include "win/clipboard.h"
#include "win/dialog.h"

namespace tagloom {

void ExtractClipboardAnchors(Program& program) {
    std::string page;
    {
        win::ClipboardSession clipboard(program.MainWindow);
        if (!clipboard.IsOpen()) {
            return;
        }
        page = clipboard.Text().value_or("");
    }
    if (page.empty()) {
        return;
    }
    // Fetching the address goes through the clipboard and leaves it there.
    std::string address;
    GetViewerLocation(program, address, kMaxAddress);
    std::optional<std::string> from =
        win::InputBox(program.MainWindow, "Extract anchors from clipboard",
                      "As from file name or URL", address, kMaxAddress);
    if (!from) {
        // The user's page text is not lost to the browser's address.
        PutTextOnClipboard(program, page);
        return;
    }
    // Not cut here: each Target is cut where it becomes an anchor field.
    std::string prefix = *from + "#";
    if (!PutTextOnClipboard(program, page)) {
        return;
    }
    Outcome told;
    {
        ClipboardSource source(program.MainWindow);
        told = ops::CollectAnchors(source, prefix, program.Anchors);
    }
    Show(program, told);
    UpdateCountLabel(program);
}

}  // namespace tagloom
