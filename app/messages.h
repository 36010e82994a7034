#pragma once
// The program's message boxes. The caption carries the message, the body the detail
// (a path, a count, an entered text) or nothing. The operations' messages carry their own
// icon and owner; the texts of the window alone (the viewer, Notepad) name theirs here.

#include <cstddef>
#include <string>
#include <string_view>

#include "app/program.h"
#include "ops/outcome.h"
#include "ops/texts.h"

namespace tagloom {

// An operation's message, by its rules.
void Show(const Program& program, const Message& message);
void Show(const Program& program, const MessageText& text, std::string_view body = {});
// Every message of an outcome, in order.
void Show(const Program& program, const Outcome& outcome);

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
