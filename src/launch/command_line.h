// command_line.h: the options of zandrovia and of zandrovia-server, read from one table
// (command_line.cpp) into the console's options and the online options.
#pragma once

#include <string>

namespace zandrovia {

// Reads argv into options and netOptions; server: zandrovia-server's options only.
// --help prints the program's own help and exits 0; a fault exits 2 with one line.
void readCommandLine(int argc, char** argv, bool server);
// A fault of the command line: one line naming the program's --help, status 2.
[[noreturn]] void usageError(const std::string& message);

}  // namespace zandrovia
