#include "app/idle.h"

#include "app/viewer_commands.h"
#include "app/viewer_icon.h"
#include "win/api.h"

namespace tagloom {

bool OnIdle(Program& program) {
    // The layer's own idle work is done by the loop before it calls us.
    if (win::IsWindow(program.ViewerIconWindow)) {
        program.ViewerIcon.Watched = program.ViewerWindow;
        RefreshViewerIcon(program);
    }
    if (!win::IsWindowVisible(program.NotepadWindow) &&
        win::IsWindowVisible(program.TransferWindow)) {
        win::ShowWindow(program.TransferWindow, win::SW_HIDE);
    }
    AdvanceWait(program);
    return program.Wait.State != WaitState::WaitNone;
}

}  // namespace tagloom
