#pragma once
// The browser settings: read from the settings file at start-up, edited in the Setup
// dialog, written back when it is confirmed.

#include <cstdint>
#include <string_view>

#include "app/program.h"
#include "win/dialog.h"

namespace tagloom {

inline constexpr const char* kSettingsSection = "TAGLOOMW";

// A setting's text as a number: leading blanks skipped, one "+" or "-", then decimal
// digits, or "$" and hexadecimal digits; anything else, nothing, or a value outside the
// signed 32-bit range gives 0.
std::int32_t SettingNumber(std::string_view text);

// Fills program.Viewer from section "TAGLOOMW" of program.IniFileName; a missing file or
// key gives the default. Numbers are seen through a buffer of 6, so only their first 5
// characters count; ids keep the low 16 bits.
void LoadViewerSettings(Program& program);

// "VIEWERDIALOG": caption "Viewer", 242 by 209, its 26 controls; the edit boxes by id.
inline constexpr int kViewerPathnameFieldId = 101;
inline constexpr int kViewerDialogIdFieldId = 102;
inline constexpr int kOpenLocationIdFieldId = 103;
inline constexpr int kOpenLocationCaptionFieldId = 104;
inline constexpr int kOpenLocationEditIdFieldId = 105;
inline constexpr int kOpenLocationOkIdFieldId = 106;
inline constexpr int kViewSourceIdFieldId = 107;
inline constexpr int kViewSourceCaptionFieldId = 108;
inline constexpr int kViewSourceEditIdFieldId = 109;
inline constexpr int kViewSourceCancelIdFieldId = 110;
inline constexpr int kViewerTimeoutFieldId = 111;
inline constexpr int kReloadIdFieldId = 112;
const win::DialogTemplate& ViewerDialogTemplate();

}  // namespace tagloom
