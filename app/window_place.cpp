#include "app/window_place.h"

#include <optional>
#include <string>

#include "app/viewer_settings.h"
#include "win/api.h"
#include "win/profile.h"

namespace tagloom {

namespace {

constexpr int kNumberBuffer = 16;
// So much of the window stays on the screen, caption included, to take it back.
constexpr int kVisibleCorner = 40;

std::optional<int> Kept(const Program& program, const char* key) {
    std::string text =
        win::GetPrivateProfileString(kWindowSection, key, "", kNumberBuffer, program.IniFileName);
    if (text.empty()) {
        return std::nullopt;
    }
    return SettingNumber(text);
}

}  // namespace

void RestoreWindowPlace(Program& program) {
    std::optional<int> left = Kept(program, "Left"), top = Kept(program, "Top");
    win::RECT r;
    win::GetWindowRect(program.MainWindow, &r);
    // Else the template's place, as on the first run or on a smaller screen.
    if (left && top && *left >= 0 && *top >= 0 &&
        *left <= win::GetSystemMetrics(win::SM_CXSCREEN) - kVisibleCorner &&
        *top <= win::GetSystemMetrics(win::SM_CYSCREEN) - kVisibleCorner) {
        win::MoveWindow(program.MainWindow, *left, *top, r.Width(), r.Height(), false);
        win::GetWindowRect(program.MainWindow, &r);
    }
    program.StartPlace = r;
}

void SaveWindowPlace(const Program& program) {
    win::RECT r;
    if (!win::GetWindowRect(program.MainWindow, &r) ||
        (r.left == program.StartPlace.left && r.top == program.StartPlace.top)) {
        return;  // where it started: nothing to keep, and the settings file stays as it is
    }
    win::WritePrivateProfileString(kWindowSection, "Left", std::to_string(r.left),
                                   program.IniFileName);
    win::WritePrivateProfileString(kWindowSection, "Top", std::to_string(r.top),
                                   program.IniFileName);
}

}  // namespace tagloom
