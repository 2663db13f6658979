// SPDX-License-Identifier: GPL-2.0-or-later
// computer_options.h: the game's own options, --computer LIST and --level LEVEL: their
// rows of the command line (handed to the console with the game, and to zandrovia-server,
// which passes them on to its rooms) and what they settled on.
//
//   GameInterface{... .options = COMPUTER_OPTIONS};
//   computerLevel[p] = int16_t(askedComputerLevel(p));   // at start-up
#pragma once

#include "console/console.h"

#include <span>

namespace zandrovia {

extern const std::span<const OptionRow> COMPUTER_OPTIONS;

// As the run plays: the command line's, or a replay's. 0 the keyboard, else the level of
// player p's computer; the level of a player made a computer later.
int askedComputerLevel(int p);
int askedDefaultLevel();

}  // namespace zandrovia
