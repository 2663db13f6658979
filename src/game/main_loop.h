// SPDX-License-Identifier: GPL-2.0-or-later
// main_loop.h: a match as a loop of passes, and the question whether to leave it.
//
// A pass: the living players go onto the Board, the windows are drawn, the coin colour
// moves on, two polls each give their key to every living player, the bullets move,
// "p64" rests, then the winner countdown, the item spawner and the Orb have their turn.
//
//   setUpMatch(); showMatchIntro();
//   runMainLoop();            // back when someone left or the match has closed
#pragma once

#include "match/state.h"     // keyPressed, pollIndex

namespace zandrovia {

inline constexpr int POLLS_PER_PASS = 2;
inline constexpr int BLINK_PHASES = 13;

void runMainLoop();  // computers reset, then passes until the match is left or closed; the screen ends cleared at 80 columns
bool runPass();  // a single pass (tests drive these one by one); true once the match is over
void stampPlayers();  // each living player's code written into its cell, players in number order

// Flashes the exit prompt and waits: Y or S leaves the match (runPass gives true at
// once), N takes the prompt away and empties keyPressed for the players still to come
// in this poll; other keys are swallowed.
void confirmExit();

}  // namespace zandrovia
