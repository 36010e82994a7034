#pragma once
// Helpers of the commands that fill the anchor list.

#include "app/program.h"
#include "ops/outcome.h"

namespace tagloom {

// The end of every command that appended to the list: what the operation told (the
// list-full message when the list refused some), then the Count label.
void FinishAppending(const Program& program, const Outcome& told);

}  // namespace tagloom
