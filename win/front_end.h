#pragma once
// What a front end does for the desktop: give windows a visible form, run modal loops
// and the message loop, show the common dialogs and message boxes, reach the system
// clipboard, set the cursor and measure text. The program never sees a front end; it
// talks to the desktop through the calls of win/api.h, the same on every front end.

#include <optional>
#include <string>

#include "win/types.h"

namespace win {

class Desktop;

enum class FileDialogKind { Open, Save };

struct FileDialogRequest {
    FileDialogKind Kind = FileDialogKind::Open;
    HWND Owner = 0;
    std::string Caption;      // "File Open", "File Save As"
    std::string InitialName;  // the mask offered in the file-name field, e.g. "*.HTM"
};

struct MessageBoxRequest {
    HWND Owner = 0;
    std::string Caption;
    std::string Text;  // the body
    UINT Type = MB_OK;
};

// What changed in a window, so a front end can bring its visible form up to date.
enum class WindowChange {
    Text,
    Visibility,
    Position,
    Enabled,
    Paint,
    Focus,
    ZOrder,
    Description,
    Check
};

class FrontEnd {
  public:
    virtual ~FrontEnd() = default;

    // Visible forms. The front end reads the window's state through win/api.h and
    // Desktop::Info.
    virtual void WindowCreated(HWND hwnd) {}
    virtual void WindowChanged(HWND hwnd, WindowChange change) {}
    virtual void WindowDestroyed(HWND hwnd) {}

    // Runs a modal loop for the dialog until Desktop::DialogEnded(dialog) is true or the
    // dialog is gone. Posted messages are dispatched meanwhile; the idle hook is not.
    virtual void RunModal(Desktop& desktop, HWND dialog) = 0;
    // Shows a message box and returns the pressed button (IDOK, IDYES or IDNO).
    virtual int ShowMessageBox(const MessageBoxRequest& request) = 0;
    // Shows the file dialog with the mask in its file-name field and returns the chosen
    // file's absolute path, or nothing on Cancel. Entries are read with
    // ResolveDialogEntry (win/common_dialogs.h): a directory makes the dialog browse
    // there, a name without extension gets the mask's, in lower case.
    virtual std::optional<std::string> ShowFileDialog(const FileDialogRequest& request) = 0;

    // The message loop: dispatch posted messages, call the idle hook whenever the queue is
    // empty (again at once while it asks for more), until a quit is posted.
    virtual int RunMessageLoop(Desktop& desktop) = 0;
    // A message was posted or a window became invalid: a sleeping loop should wake.
    virtual void Wake() {}
    // The descriptors the programs of the desktop wait on changed
    // (Desktop::WatchedDescriptors): a loop that watches them looks again.
    virtual void DescriptorsChanged() {}

    // The system clipboard. Publish is called when the desktop's clipboard text changes
    // (nothing when it was emptied); Fetch is asked when the clipboard is opened and gives
    // text another program put there since the last Publish, if any.
    virtual void PublishClipboard(const std::optional<std::string>& text) {}
    virtual std::optional<std::string> FetchClipboard() { return std::nullopt; }

    // Metrics: the base units of a dialog font (the average character width and the
    // height, in pixels), text extents in a window's default font, system metrics.
    virtual SIZE DialogBaseUnits(const std::string& fontName, int pointSize) const {
        return {8, 16};
    }
    virtual SIZE TextExtent(const std::string& text) const {
        return {static_cast<int>(text.size()) * 8, 16};
    }
    virtual int SystemMetric(int index) const;

    virtual void SetCursor(Cursor cursor) {}
};

}  // namespace win
