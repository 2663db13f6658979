// setup.h: the start values of a match.
#pragma once

#include "match/world.h"

namespace zandrovia {

inline constexpr int ITEM_SPAWN_FIRST = 8500;   // passes before the first random item
inline constexpr int ITEM_NOTICE_START = 150;   // itemNoticeTimer at set-up: no notice shown
inline constexpr int ORB_STEP_DELAY = 2;        // passes between two step attempts of the Orb

// Where players 1..4 start, [p - 1]; of two players, player 2 takes the far corner,
// START_CELLS[3]. The stage tool checks that stages leave these cells free.
inline constexpr BoardCell START_CELLS[MAX_PLAYERS] = {{2, 2}, {2, 99}, {69, 2}, {69, 99}};

// Called by the shell loop once per match, after the stage is loaded into the Board and
// playerCount is chosen: every record and counter to its start value, the screen to 40
// columns (cleared), the Orb on a random floor cell, tempo 255 and 1/64 notes. The
// players reach the Board only with the first pass of the main loop.
void setUpMatch();

}  // namespace zandrovia
