// SPDX-License-Identifier: GPL-2.0-or-later
// keyboard_config.h: the Options screen, where the players choose their keys, turn the
// Orb and Full-E items on or off, and choose which players the computer plays.
#pragma once

namespace zandrovia {

// Runs the screen until Esc and leaves it cleared. Changes keyBinding, orbOption,
// fullEOption and computerLevel directly; no key text ever stands twice in keyBinding.
void runKeyboardConfiguration();

}  // namespace zandrovia
