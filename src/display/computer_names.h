// SPDX-License-Identifier: GPL-2.0-or-later
// computer_names.h: how the screens name a computer player and its level, in the
// language of the run, as code page 437 bytes.
//
//   writeAt(5, 29, computerName(2));           // "CPU 2"
//   writeAt(4, 29, levelName(LEVEL_HARD));     // "HARD" or "DIFíCIL"
#pragma once

#include <string>

namespace zandrovia {

inline constexpr int LEVEL_NAME_WIDTH = 7;  // the longest level names, "DIFíCIL" and "AL AZAR"

std::string computerName(int p);            // "CPU " and the player's number
std::string levelName(int level);           // of a computerLevel value; "" for the keyboard

}  // namespace zandrovia
