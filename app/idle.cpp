#include "app/idle.h"

namespace tagloom {

bool OnIdle(Program& program) {
    // In this order: the viewer icon, hiding the transfer window when Notepad is gone,
    // then the pending wait. They come with the browser and Notepad commands.
    return program.Wait.State != WaitState::WaitNone;
}

}  // namespace tagloom
