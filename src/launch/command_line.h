// SPDX-License-Identifier: GPL-2.0-or-later
// command_line.h: the options of zandrovia and of zandrovia-server, read from tables of
// rows (command_line.cpp) into the console's options and the online options.
#pragma once

#include "console/console.h"

#include <initializer_list>
#include <span>
#include <string>

namespace zandrovia {

// Reads argv by the kit's rows, those of more (the backends', the game's) and the
// server's; server: zandrovia-server's rows only. --help prints the program's own help
// and exits 0; a fault exits 2 with one line.
void readCommandLine(int argc, char** argv, bool server, std::initializer_list<std::span<const OptionRow>> more);
// The option was given by the settings file, not on the command line.
bool optionFromSettings(const char* name);
// A fault of the command line: one line naming the program's --help, status 2.
[[noreturn]] void usageError(const std::string& message);

}  // namespace zandrovia
