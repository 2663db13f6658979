// SPDX-License-Identifier: GPL-2.0-or-later
// setup.h: how every match begins.
#pragma once

#include "match/world.h"

namespace zandrovia {

inline constexpr int ITEM_SPAWN_FIRST = 8500;   // the first random item waits this many passes
inline constexpr int ITEM_NOTICE_START = 150;   // itemNoticeTimer to begin with: above the range that shows a notice
inline constexpr int ORB_STEP_DELAY = 2;        // the Orb tries a step every second pass

// The start cell of players 1..4, [p - 1]; in a match of two, player 2 starts in the far
// corner, START_CELLS[3]. The stage tool checks these cells on every stage.
inline constexpr BoardCell START_CELLS[MAX_PLAYERS] = {{2, 2}, {2, 99}, {69, 2}, {69, 99}};

// Starts a match on the loaded Board for playerCount players: records and counters set
// afresh, the Orb on a random floor cell, music at "t255l64". The players themselves are
// written into the Board by the first pass, not here. setUpMatch (flow/) also opens the
// 40-column screen first.
void setUpMatchRecords();

}  // namespace zandrovia
