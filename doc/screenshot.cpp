// Draws the README's picture of the main window: tagloomw started on the Qt front end
// under the offscreen platform, so every machine draws the same, with a few anchors and
// a chosen file so that the labels show. Usage: tagloomw_screenshot OUTPUT.png
#include <stdlib.h>

#include <QApplication>
#include <QPixmap>
#include <QWidget>
#include <cstdio>

#include "app/startup.h"
#include "win/api.h"
#include "win/dialog.h"
#include "win/qt/qt_desktop.h"
#include "win/qt/qt_front_end.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: tagloomw_screenshot OUTPUT.png\n");
        return 1;
    }
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // No settings of the person who draws it: the picture shows the defaults.
    ::setenv("XDG_CONFIG_HOME", "/nonexistent", 1);
    int qtArgc = 1;
    win::qt::QtDesktop desktop(qtArgc, argv);
    tagloom::Program program;
    if (!tagloom::StartProgram(program, {}, win::SW_SHOWNORMAL)) {
        std::fprintf(stderr, "tagloomw_screenshot: the main window could not be made\n");
        return 1;
    }
    for (const char* name : {"Intro", "Tools", "Usage"}) {
        program.Anchors.Append({std::string("index.htm#") + name, name});
    }
    tagloom::UpdateCountLabel(program);
    win::SetDlgItemText(program.MainWindow, tagloom::kStatusLabelId, "/home/me/site/index.htm");
    QApplication::processEvents();
    QPixmap shot = desktop.Front().Form(program.MainWindow)->grab();
    bool saved = shot.save(QString::fromLocal8Bit(argv[1]), "PNG");
    tagloom::ShutdownProgram(program);
    if (!saved) {
        std::fprintf(stderr, "tagloomw_screenshot: cannot write %s\n", argv[1]);
        return 2;
    }
    return 0;
}
