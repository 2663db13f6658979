// main_loop.h: the pass loop of a match and the exit prompt.
//
// One pass, in order: stamp the living players into the Board, draw the windows, advance
// blinkPhase, poll the keyboard twice offering each key to every living player, advance
// the bullets, rest "p64", run the winner countdown, the item spawner and the Orb.
//
//   setUpMatch(); showMatchIntro();
//   runMainLoop();            // returns on a confirmed exit or after the closing sequence
#pragma once

#include "match/state.h"     // keyPressed, pollIndex

namespace zandrovia {

inline constexpr int POLLS_PER_PASS = 2;
inline constexpr int BLINK_PHASES = 13;

// Called by the shell loop once per match, after showMatchIntro. Returns after a
// confirmed exit (screen cleared, 80 columns) or after the closing sequence.
void runMainLoop();

// One pass of the main loop; true when the match is over and the screen is back at 80
// columns. runMainLoop is nothing but this in a loop, so tests can run single passes.
bool runPass();

// Step 1 of every pass: each living player's code at its position, in player order.
void stampPlayers();

// Called by dispatchKey on Esc while the match is undecided: flashes the prompt until
// Y/S (the match is abandoned: the pass stops and runPass returns true) or N (the prompt
// is blanked and keyPressed emptied for the remaining players of the poll).
void confirmExit();

}  // namespace zandrovia
