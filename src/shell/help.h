// SPDX-License-Identifier: GPL-2.0-or-later
// help.h: the rules of the game, two pages of them.
#pragma once

namespace zandrovia {

// Expects a cleared screen. Each page stays until a key is pressed; at the end the
// screen is cleared again, light grey on black.
void showHelp();

}  // namespace zandrovia
