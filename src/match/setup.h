// setup.h: the start values of a match.
#pragma once

namespace zandrovia {

inline constexpr int ITEM_SPAWN_FIRST = 8500;   // passes before the first random item
inline constexpr int ITEM_NOTICE_START = 150;   // itemNoticeTimer at set-up: no notice shown
inline constexpr int ORB_STEP_DELAY = 2;        // passes between two step attempts of the Orb

// Called by the shell loop once per match, after the stage is loaded into the Board and
// playerCount is chosen: every record and counter to its start value, the screen to 40
// columns (cleared), the Orb on a random floor cell, tempo 255 and 1/64 notes. The
// players reach the Board only with the first pass of the main loop.
void setUpMatch();

}  // namespace zandrovia
