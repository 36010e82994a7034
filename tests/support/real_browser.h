#pragma once
// The browser the tests drive, headless: TAGLOOM_TEST_BROWSER, else Debian's chromium
// (scripts/deps test installs it).

#include <cstdlib>
#include <string>

namespace tagloom::test {

inline std::string RealBrowserProgram() {
    const char* chosen = std::getenv("TAGLOOM_TEST_BROWSER");
    return chosen != nullptr ? chosen : "/usr/bin/chromium";
}

}  // namespace tagloom::test
