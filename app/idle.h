#pragma once
// The idle hook: what the program does whenever its message queue is empty.

#include "app/program.h"

namespace tagloom {

// Called by the message loop only, never inside a modal dialog or message box. Returns
// true while a wait is pending, so the loop calls it again without sleeping.
bool OnIdle(Program& program);

}  // namespace tagloom
