#pragma once
// What every program of the tree does before its own work, and around it.

#include <functional>

namespace tagloom {

// Opens /dev/null on any of descriptors 0, 1 and 2 that is closed, so that no file opened
// later takes one of their numbers and receives the messages meant for the console. Ignores
// SIGXFSZ, so that a write past the file size limit fails with EFBIG and is reported like a
// full disk. SIGTERM, SIGINT and SIGHUP, unless ignored, first remove the scratch files of
// replacements under way, then end the program as they would have. (SIGKILL cannot be caught:
// it leaves a scratch file, never a cut target.)
void PrepareProcess();

// Runs `body`; an allocation that fails anywhere in it unwinds to here, which removes every
// scratch file, and ends in `outOfMemory` (which tells it and gives the exit status).
int RunGuarded(const std::function<int()>& body, const std::function<int()>& outOfMemory);

}  // namespace tagloom
