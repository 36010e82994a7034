/*
 * Loads the browser settings, lets the user edit them and writes them back. One table, kSettings,
 * drives all three: a row ties a key in the settings file to an edit box and a member of
 * ViewerSettings. The pathname is handled beside the table, because a change there also lets go of
 * the running browser. The dialog shows program.Viewer and on OK changes it at once, writing each
 * setting as it goes; a failed write is reported after the dialog has closed.
 */
#include "app/viewer_settings.h"

#include <limits.h>

#include <cstdint>
#include <string>

#include "app/command_handlers.h"
#include "app/messages.h"
#include "win/api.h"
#include "win/profile.h"
#include "win/windows_directory.h"

namespace tagloom {

namespace {

// Buffer sizes of the reads, terminating zero included. The pathname keeps its full
// length: a cut path names another program.
constexpr int kPathnameBuffer = PATH_MAX + 1;
constexpr int kCaptionBuffer = 81;
// Five characters and the zero, enough for the largest id, 65535.
constexpr int kNumberBuffer = 6;
// What Setup takes from a box (and writes) for a caption, and for an id or the time-out.
constexpr int kCaptionBox = 80;
constexpr int kNumberBox = 79;

// Every setting but the pathname, in the order they are read and written. A missing
// key reads as the setting's default in ViewerSettings.
struct Setting {
    const char* Key;
    int Control;
    // Pointers to members, so that a row works on any ViewerSettings: the program's own or a fresh
    // one holding the defaults. A row may set only one of the two, as the loops below do not test
    // them in the same order.
    std::uint16_t ViewerSettings::*Id = nullptr;
    std::string ViewerSettings::*Caption = nullptr;  // neither: the time-out

    // Gives the default as text, so that a missing number takes the same way through SettingNumber
    // as a stored one.
    std::string Default() const {
        const ViewerSettings defaults;
        if (Id != nullptr) {
            return std::to_string(defaults.*Id);
        }
        return Caption != nullptr ? defaults.*Caption : std::to_string(defaults.ViewerTimeout);
    }
};
// A row here is loaded, shown and saved without more code, but its control also needs an edit box
// in ViewerDialogTemplate.
const Setting kSettings[] = {
    {"ViewerId_Dialog", kViewerDialogIdFieldId, &ViewerSettings::ViewerId_Dialog},
    {"ViewerId_OpenLocation", kOpenLocationIdFieldId, &ViewerSettings::ViewerId_OpenLocation},
    {"ViewerCaption_OpenLocationDialog", kOpenLocationCaptionFieldId, nullptr,
     &ViewerSettings::ViewerCaption_OpenLocationDialog},
    {"ViewerId_OpenLocationDialogEdit", kOpenLocationEditIdFieldId,
     &ViewerSettings::ViewerId_OpenLocationDialogEdit},
    {"ViewerId_OpenLocationDialogOK", kOpenLocationOkIdFieldId,
     &ViewerSettings::ViewerId_OpenLocationDialogOK},
    {"ViewerId_ViewSource", kViewSourceIdFieldId, &ViewerSettings::ViewerId_ViewSource},
    {"ViewerCaption_ViewSourceDialog", kViewSourceCaptionFieldId, nullptr,
     &ViewerSettings::ViewerCaption_ViewSourceDialog},
    {"ViewerId_ViewSourceDialogEdit", kViewSourceEditIdFieldId,
     &ViewerSettings::ViewerId_ViewSourceDialogEdit},
    {"ViewerId_ViewSourceDialogCancel", kViewSourceCancelIdFieldId,
     &ViewerSettings::ViewerId_ViewSourceDialogCancel},
    {"ViewerTimeout", kViewerTimeoutFieldId},
    {"ViewerId_Reload", kReloadIdFieldId, &ViewerSettings::ViewerId_Reload},
};
constexpr const char* kPathnameKey = "ViewerPathname";

// Serves decimal numbers too: "a" gives 10, which the caller turns down in base 10 as not below
// the base.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// The dialog's settings: fills the boxes, and on OK changes the settings and writes them.
class SetupDialog {
  public:
    explicit SetupDialog(Program& program) : program_(program) {}

    bool Handle(win::HWND dlg, win::UINT msg, win::WPARAM wParam) {
        if (msg == win::WM_INITDIALOG) {
            Fill(dlg);
            return false;  // the focus goes to the first tab stop, as in any dialog
        }
        if (msg != win::WM_COMMAND) {
            return false;
        }
        int id = win::LOWORD(wParam);
        if (id == win::IDOK) {
            // Confirm cannot refuse, so OK closes the dialog whatever was typed.
            Confirm(dlg);
            win::EndDialog(dlg, win::IDOK);
            return true;
        }
        if (id == win::IDCANCEL) {
            win::EndDialog(dlg, win::IDCANCEL);
            return true;
        }
        return false;
    }
    bool WriteFailed() const { return writeFailed_; }

  private:
    void Fill(win::HWND dlg) {
        const ViewerSettings& v = program_.Viewer;
        win::SetDlgItemText(dlg, kViewerPathnameFieldId, v.ViewerPathname);
        for (const Setting& s : kSettings) {
            if (s.Id != nullptr) {
                // The false shows the id unsigned: 65535 appears as such and not as -1.
                win::SetDlgItemInt(dlg, s.Control, v.*s.Id, false);
            } else if (s.Caption != nullptr) {
                win::SetDlgItemText(dlg, s.Control, v.*s.Caption);
            } else {
                win::SetDlgItemText(dlg, s.Control, std::to_string(v.ViewerTimeout));
            }
        }
    }

    // Remembers a failure but does not stop: the settings after it are still tried, and one
    // message covers them all.
    void Write(const char* key, const std::string& text) {
        if (!win::WritePrivateProfileString(kSettingsSection, key, text, program_.IniFileName)) {
            writeFailed_ = true;
        }
    }

    void Confirm(win::HWND dlg) {
        ViewerSettings& v = program_.Viewer;
        std::string path = win::GetDlgItemText(dlg, kViewerPathnameFieldId, kPathnameBuffer);
        // Only a changed pathname touches the browser and this key; the other settings are written
        // on every OK, changed or not.
        if (path != v.ViewerPathname) {
            v.ViewerPathname = path;
            if (win::IsWindow(program_.ViewerWindow)) {
                win::PostMessage(program_.ViewerWindow, win::WM_CLOSE, 0, 0);
            }
            // WM_CLOSE was posted, not sent, so the window may still be there; the program lets go
            // of it now all the same, as it belongs to the former pathname.
            program_.ViewerWindow = 0;
            program_.LastUrl = "";
            Write(kPathnameKey, path);
        }
        for (const Setting& s : kSettings) {
            std::string text = win::GetDlgItemText(dlg, s.Control,
                                                   s.Caption != nullptr ? kCaptionBox : kNumberBox);
            if (s.Id != nullptr) {
                v.*s.Id =
                    static_cast<std::uint16_t>(win::GetDlgItemInt(dlg, s.Control, nullptr, false));
            } else if (s.Caption != nullptr) {
                v.*s.Caption = text;
            } else {
                // Takes the same forms as the settings file: "$3E8" sets 1000, and text that is no
                // number sets 0.
                v.ViewerTimeout = SettingNumber(text);
            }
            Write(s.Key, text);  // as typed, not the number it gave
        }
    }

    Program& program_;
    bool writeFailed_ = false;
};

}  // namespace

// Works in one pass from left to right: blanks, sign, "$", digits, with only the digits required.
// "-$1F" turns negative, switches to base 16 and goes from 1 to 1 * 16 + 15 = 31, giving -31. A
// sign after the "$" or a blank after the digits is no digit and makes the whole 0.
std::int32_t SettingNumber(std::string_view text) {
    std::size_t i = 0;
    // The cast keeps bytes from 128 up from counting as negative, and so as blanks, where char is
    // signed.
    while (i < text.size() && static_cast<unsigned char>(text[i]) <= 32) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    int base = 10;
    if (i < text.size() && text[i] == '$') {
        base = 16;
        ++i;
    }
    if (i == text.size()) {
        return 0;
    }
    // The magnitude may reach 2^31 for a negative number.
    const std::int64_t most = negative ? std::int64_t{1} << 31 : (std::int64_t{1} << 31) - 1;
    std::int64_t value = 0;
    for (; i < text.size(); ++i) {
        int digit = HexDigit(text[i]);
        if (digit < 0 || digit >= base) {
            return 0;
        }
        // The check follows each digit, so value is at most 2^31 before the next one and the
        // 64-bit product cannot overflow, however long the text.
        value = value * base + digit;
        if (value > most) {
            return 0;
        }
    }
    // Negated in 64 bits, where 2^31 still has room; -2147483648 then fits the result.
    return static_cast<std::int32_t>(negative ? -value : value);
}

void LoadViewerSettings(Program& program) {
    ViewerSettings& v = program.Viewer;
    // Read once for all its keys.
    const win::ProfileSnapshot file(program.IniFileName);
    v.ViewerPathname = file.GetString(kSettingsSection, kPathnameKey,
                                      ViewerSettings{}.ViewerPathname, kPathnameBuffer);
    for (const Setting& s : kSettings) {
        // Captions are taken as text; the rest passes through SettingNumber, so a number that
        // cannot be read becomes 0 and not the default.
        if (s.Caption != nullptr) {
            v.*s.Caption = file.GetString(kSettingsSection, s.Key, s.Default(), kCaptionBuffer);
            continue;
        }
        std::int32_t n =
            SettingNumber(file.GetString(kSettingsSection, s.Key, s.Default(), kNumberBuffer));
        if (s.Id != nullptr) {
            // Wraps modulo 65536: "-1" becomes 65535 and "65537" becomes 1.
            v.*s.Id = static_cast<std::uint16_t>(static_cast<std::uint32_t>(n));
        } else {
            v.ViewerTimeout = n;
        }
    }
}

// Built once, on the first call, and kept for the rest of the run, so the reference stays valid.
// The order of the controls is the Tab order. It need not agree with the order of kSettings, since
// rows find their boxes by id.
const win::DialogTemplate& ViewerDialogTemplate() {
    using win::EditBox;
    using win::PushButton;
    using win::StaticText;
    constexpr std::uint32_t kLabel = win::SS_RIGHT;
    constexpr std::uint32_t kScrolls =
        win::ES_LEFT | win::ES_AUTOHSCROLL | win::WS_BORDER | win::WS_TABSTOP;
    // Without ES_AUTOHSCROLL a box takes only as much text as fits its width.
    constexpr std::uint32_t kFits = win::ES_LEFT | win::WS_BORDER | win::WS_TABSTOP;
    static const win::DialogTemplate tmpl{
        "VIEWERDIALOG",
        "Viewer",
        win::kModalDialogStyle,
        14,
        17,
        242,
        209,
        "System",
        10,
        "",
        {
            PushButton(win::IDOK, "OK", 127, 189, 24, 14, win::BS_DEFPUSHBUTTON | win::WS_TABSTOP),
            PushButton(win::IDCANCEL, "Cancel", 154, 189, 33, 14),
            StaticText(-1, "Pathname:", 38, 9, 87, 8, kLabel),
            EditBox(kViewerPathnameFieldId, 127, 7, 115, 12, kScrolls),
            StaticText(-1, "Main dialog id:", 38, 24, 87, 8, kLabel),
            EditBox(kViewerDialogIdFieldId, 127, 22, 32, 12, kFits),
            StaticText(-1, "Open Location id:", 38, 39, 87, 8, kLabel),
            EditBox(kOpenLocationIdFieldId, 127, 37, 32, 12, kFits),
            StaticText(-1, "Open Location dialog caption:", 10, 54, 115, 8, kLabel),
            EditBox(kOpenLocationCaptionFieldId, 127, 52, 112, 12, kScrolls),
            StaticText(-1, "Open Location dialog edit id:", 13, 69, 112, 8, kLabel),
            EditBox(kOpenLocationEditIdFieldId, 127, 67, 32, 12, kFits),
            StaticText(-1, "Open Location dialog OK id:", 13, 84, 112, 8, kLabel),
            EditBox(kOpenLocationOkIdFieldId, 127, 82, 32, 12, kFits),
            StaticText(-1, "Reload id:", 13, 99, 112, 8, kLabel),
            EditBox(kReloadIdFieldId, 127, 97, 32, 12, kFits),
            StaticText(-1, "View Source id:", 38, 114, 87, 8, kLabel),
            EditBox(kViewSourceIdFieldId, 127, 112, 32, 12, kFits),
            StaticText(-1, "View Source dialog caption:", 11, 129, 115, 8, kLabel),
            EditBox(kViewSourceCaptionFieldId, 127, 127, 112, 12, kScrolls),
            StaticText(-1, "View Source dialog edit id:", 13, 144, 112, 8, kLabel),
            EditBox(kViewSourceEditIdFieldId, 127, 142, 32, 12, kFits),
            StaticText(-1, "View Source dialog Cancel id:", 13, 159, 112, 8, kLabel),
            EditBox(kViewSourceCancelIdFieldId, 127, 157, 32, 12, kFits),
            StaticText(-1, "Timeout (msec.):", 13, 174, 112, 8, kLabel),
            EditBox(kViewerTimeoutFieldId, 127, 172, 32, 12, kFits),
        },
    };
    return tmpl;
}

void ViewerSetupDialog(Program& program) {
    SetupDialog setup(program);
    // The call returns only once the dialog has ended, so the procedure can hold the local setup
    // by reference. After Cancel nothing has been written and WriteFailed is false.
    win::DialogBox(program.Instance, ViewerDialogTemplate(), program.MainWindow,
                   [&setup](win::HWND dlg, win::UINT msg, win::WPARAM wParam, win::LPARAM) {
                       return setup.Handle(dlg, msg, wParam);
                   });
    if (setup.WriteFailed()) {
        // The settings in memory have changed all the same; only keeping them failed.
        ShowError(program,
                  "Error in writing settings file:", win::ProfileFilePath(program.IniFileName));
    }
}

}  // namespace tagloom
