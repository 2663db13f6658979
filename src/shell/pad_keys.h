// SPDX-License-Identifier: GPL-2.0-or-later
// pad_keys.h: what a gamepad's control presses, handed to the console with the game.
//
//   GameInterface{... .padKey = padKey};
#pragma once

#include <string>

namespace zandrovia {

// The key text control (PAD_UP .. PAD_BACK) of player 1..4's pad stands for now ("": none).
std::string padKey(int player, int control);

}  // namespace zandrovia
