// SPDX-License-Identifier: GPL-2.0-or-later
// messages.h: the program's one-line messages on standard error. Whatever a message
// quotes from outside (an argument, a script line, a file name) goes through echo(), so
// that no byte of it can act on the terminal and no line runs on for pages.
//
//   printMessage("unknown option '" + echo(argument) + "'");   // "zandrovia: unknown option ..."
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zandrovia {

inline constexpr std::size_t ECHO_LIMIT = 60;   // characters of a quote before it is cut

// Printable characters and whole UTF-8 sequences as they are; control bytes, C1 controls
// and bytes of no valid sequence as \xNN (\t, \r, \n, \\ as such); past limit characters
// the rest as "...".
std::string echo(std::string_view bytes, std::size_t limit = ECHO_LIMIT);

void printMessage(const std::string& line);     // "zandrovia: " line, on standard error

// The notes of consoleNote, once each, after the display has been given back.
void printNotes();

}  // namespace zandrovia
