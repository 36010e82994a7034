#pragma once
// The desktop in real windows, on Qt 6 Widgets. This header keeps Qt out of the program:
//
//   win::qt::QtDesktop desktop(argc, argv);  // Qt takes its own options from argv
//   return tagloom::RunTagloomW(args, win::SW_SHOWNORMAL);

#include <memory>
#include <string>

#include "win/desktop.h"

namespace win::qt {

class QtFrontEnd;

// Why no window can be shown here (no display and no Qt platform chosen), said so that
// a person knows what to do; empty when windows can be shown.
std::string MissingDisplayAdvice();

// The Qt application (made unless one exists), the front end and the desktop on it.
class QtDesktop {
  public:
    QtDesktop(int& argc, char** argv);
    ~QtDesktop();
    QtDesktop(const QtDesktop&) = delete;
    QtDesktop& operator=(const QtDesktop&) = delete;

    Desktop& Desk();
    QtFrontEnd& Front();

  private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
};

}  // namespace win::qt
