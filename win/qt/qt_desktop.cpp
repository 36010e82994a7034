#include "win/qt/qt_desktop.h"

#include <QApplication>
#include <QSettings>
#include <cstdlib>

#include "win/qt/qt_front_end.h"

namespace win::qt {

std::string MissingDisplayAdvice() {
    auto set = [](const char* name) {
        const char* value = std::getenv(name);
        return value != nullptr && *value != '\0';
    };
    if (set("QT_QPA_PLATFORM") || set("DISPLAY") || set("WAYLAND_DISPLAY")) {
        return {};
    }
    // Not Qt's own VNC platform: it listens on every interface and asks no password.
    return "There is no display to show the window on (neither DISPLAY nor WAYLAND_DISPLAY "
           "is set).\nRun it on a desktop, or start it with scripts/run, which shows it on a "
           "virtual screen served to a VNC viewer on localhost:5900.";
}

struct QtDesktop::Parts {
    std::unique_ptr<QApplication> App;
    std::unique_ptr<QtFrontEnd> Front;
    std::unique_ptr<Desktop> Desk;
};

QtDesktop::QtDesktop(int& argc, char** argv) : parts_(std::make_unique<Parts>()) {
    if (QApplication::instance() == nullptr) {
        parts_->App = std::make_unique<QApplication>(argc, argv);
    }
    // Qt's own settings (the file dialog's history) are not kept: the program keeps only
    // its settings file. A path below a file is one nothing can be written to.
    for (QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat}) {
        QSettings::setPath(format, QSettings::UserScope, QStringLiteral("/dev/null"));
    }
    parts_->Front = std::make_unique<QtFrontEnd>();
    parts_->Desk = std::make_unique<Desktop>(*parts_->Front);
}

QtDesktop::~QtDesktop() {
    parts_->Desk.reset();
    parts_->Front.reset();
    parts_->App.reset();
}

Desktop& QtDesktop::Desk() {
    return *parts_->Desk;
}

QtFrontEnd& QtDesktop::Front() {
    return *parts_->Front;
}

}  // namespace win::qt
