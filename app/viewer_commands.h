#pragma once
// Driving the browser (the viewer) by window messages, and the idle-time waits for the
// dialogs it opens.

#include <cstdint>
#include <string>
#include <string_view>

#include "app/program.h"

namespace tagloom {

// The dialog item of the browser's main child that shows the page address. Not a setting.
inline constexpr int kLocationEditId = 25000;
// The longest address taken from the browser or typed for " Extract >": with the "#"
// after it, it still fits in a Target.
inline constexpr std::size_t kMaxAddress = 254;

// The name part of a path: its last component up to the first dot.
std::string NamePart(std::string_view path);

// The topmost top-level window whose module has name part `name` (letter case aside) and
// that has a child window; 0 when there is none.
win::HWND FindViewerWindow(const Program& program, std::string_view name);
// Sets program.ViewerWindow to the browser's window, starting the browser if need be.
// Afterwards it is either a window or not; the user has been told why not, unless the
// pathname is empty or they gave up.
void FindOrLaunchViewer(Program& program);
// Copies the address the browser shows, at most `limit` characters, into `address` and
// returns 0; or leaves it empty and returns -1. The address stays on the clipboard.
std::int16_t GetViewerLocation(Program& program, std::string& address, std::size_t limit);

// Starts a wait: the state, and a deadline ViewerTimeout milliseconds from now.
void StartWait(Program& program, WaitState state);
// Whether the tick count has reached the deadline, on the wrap-around tick scale.
bool DeadlineReached(std::uint32_t now, std::int32_t deadline);
// One step of the pending wait, from the idle hook.
void AdvanceWait(Program& program);

}  // namespace tagloom
