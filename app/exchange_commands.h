#pragma once
// What the commands that move the anchor list in and out share with the rest of the shell.

#include "app/program.h"

namespace tagloom {

// Puts the list's exchange text on the clipboard as CF_TEXT, the main window owning the
// clipboard. A text longer than kMaxClipboardText, a missing memory block or a clipboard
// held by another program is reported here, the clipboard keeps what it held, and the
// result is false.
bool PutAnchorsOnClipboard(const Program& program);

}  // namespace tagloom
