#pragma once
// The main window's command table: control id to operation.

#include <cstdint>
#include <span>

#include "app/program.h"

namespace tagloom {

using CommandHandler = void (*)(Program&);

struct Command {
    std::uint16_t Id;
    CommandHandler Handler;
};

std::span<const Command> CommandTable();

// Runs the operation of a control id, as a click on the button or a WM_COMMAND the
// program sends itself would. An id not in the table does nothing.
void RunCommand(Program& program, std::uint16_t id);

}  // namespace tagloom
