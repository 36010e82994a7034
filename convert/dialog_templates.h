#pragma once
// The option dialogs of the outline and index conversions, as data. Positions and sizes are
// in dialog units.

#include <array>
#include <span>
#include <string_view>

namespace tagloom {

enum class ControlKind { PushButton, Static, Edit };
enum class TextAlign { Left, Right };

struct ControlTemplate {
    ControlKind Kind;
    int Id;  // -1 for labels nobody asks for
    std::string_view Text;
    int X, Y, Width, Height;
    TextAlign Align = TextAlign::Left;
    bool ScrollsHorizontally = false;  // edits without it take only what fits their width
};

// Every dialog here is a pop-up with caption bar, system menu and modal frame.
struct DialogTemplate {
    std::string_view Name;
    std::string_view Caption;
    int X, Y, Width, Height;
    std::span<const ControlTemplate> Controls;
};

inline constexpr int kIdOk = 1;
inline constexpr int kIdCancel = 2;
inline constexpr int kIdLabel = -1;

// Options dialog fields.
inline constexpr int kLinkTextField = 101;
inline constexpr int kHeadLevelsField = 102;
// Index dialog fields.
inline constexpr int kUrlTagField = 101;
inline constexpr int kIndexHeadLevelsField = 102;

// clang-format off
inline constexpr std::array<ControlTemplate, 6> kOptionsDialogControls{{
    {ControlKind::PushButton, kIdOk, "&OK", 2, 57, 24, 14},
    {ControlKind::Static, kIdLabel, "Link text:", 3, 6, 42, 8},
    {ControlKind::Edit, kLinkTextField, "", 3, 18, 137, 12, TextAlign::Left, true},
    {ControlKind::Static, kIdLabel, "&Head levels:", 3, 36, 46, 8, TextAlign::Right},
    {ControlKind::Edit, kHeadLevelsField, "", 54, 33, 16, 12, TextAlign::Right},
    {ControlKind::PushButton, kIdCancel, "&Cancel", 29, 57, 30, 14},
}};

// Its position is not fixed by anything; it takes the index dialog's.
inline constexpr DialogTemplate kOptionsDialog{
    "OptionsDialog", "Options", 15, 18, 141, 71, kOptionsDialogControls};

inline constexpr std::array<ControlTemplate, 6> kIndexDialogControls{{
    {ControlKind::PushButton, kIdOk, "&OK", 4, 37, 24, 14},
    {ControlKind::Static, kIdLabel, "&URL tag:", 7, 7, 42, 8},
    {ControlKind::Edit, kUrlTagField, "", 59, 5, 13, 12},
    {ControlKind::Static, kIdLabel, "&Head levels:", 3, 19, 46, 8, TextAlign::Right},
    {ControlKind::Edit, kIndexHeadLevelsField, "", 59, 18, 16, 12, TextAlign::Right},
    {ControlKind::PushButton, kIdCancel, "&Cancel", 31, 37, 30, 14},
}};

inline constexpr DialogTemplate kIndexDialog{
    "IndexDialog", "Convert Index Options", 15, 18, 93, 53, kIndexDialogControls};
// clang-format on

}  // namespace tagloom
