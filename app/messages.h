#pragma once
// The program's message boxes. The caption carries the message, the body the detail
// (a path, a count, an entered text) or nothing. Most boxes have no owner window; pass
// Owner::Main where the message belongs to the main window.

#include <cstddef>
#include <string>
#include <string_view>

#include "anchors/messages.h"  // the shared captions and CountText
#include "app/program.h"

namespace tagloom {

enum class Owner { None, Main };

// Information icon, OK.
void ShowNotice(const Program& program, std::string_view caption, std::string_view body = {},
                Owner owner = Owner::None);
// Stop icon, OK: errors.
void ShowError(const Program& program, std::string_view caption, std::string_view body = {},
               Owner owner = Owner::None);
// No icon, OK.
void ShowPlain(const Program& program, std::string_view caption, std::string_view body = {},
               Owner owner = Owner::None);
// Question icon, Yes and No; true for Yes.
bool AskYesNo(const Program& program, std::string_view caption, std::string_view body = {},
              Owner owner = Owner::None);

}  // namespace tagloom
