// tagloomw in real windows, on the Qt front end.
#include <cstdio>
#include <string>
#include <vector>

#include "app/startup.h"
#include "base/process.h"
#include "win/api.h"
#include "win/qt/qt_desktop.h"

int main(int argc, char** argv) {
    tagloom::PrepareProcess();
    if (std::string advice = win::qt::MissingDisplayAdvice(); !advice.empty()) {
        std::fprintf(stderr, "tagloomw: %s\n", advice.c_str());
        return 1;
    }
    return tagloom::RunGuarded(
        [&] {
            win::qt::QtDesktop desktop(argc, argv);  // Qt takes its own options out of argv
            std::vector<std::string> args(argv + 1, argv + argc);
            return tagloom::RunTagloomW(args, win::SW_SHOWNORMAL);
        },
        tagloom::ReportNoMemory);
}
