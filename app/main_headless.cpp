// tagloomw on the headless desktop, for tests of the program as a process: with nobody
// to answer, the window is closed as soon as the program waits for its user.
#include <cstdio>
#include <string>
#include <vector>

#include "app/startup.h"
#include "base/process.h"
#include "win/api.h"
#include "win/headless/headless.h"

int main(int argc, char** argv) {
    tagloom::PrepareProcess();
    return tagloom::RunGuarded(
        [&] {
            std::vector<std::string> args(argv + 1, argv + argc);
            win::headless::HeadlessDesktop desktop;
            int code = tagloom::RunTagloomW(args, win::SW_SHOWNORMAL);
            std::fprintf(stderr, "tagloomw: ran on the headless desktop and closed its window\n");
            return code;
        },
        tagloom::ReportNoMemory);
}
