// SPDX-License-Identifier: GPL-2.0-or-later
// items.h: the items that turn up at random during a match, and the panel notice that
// tells where.
#pragma once

namespace zandrovia {

inline constexpr int ITEM_SPAWN_MIN = 6500;     // the shortest wait for the next random item, in passes
inline constexpr int ITEM_SPAWN_SPREAD = 5000;  // plus a random share of this
inline constexpr int ITEM_NOTICE_PASSES = 99;   // how long the notice stands
inline constexpr int ITEM_NOTICE_OFF = 100;     // itemNoticeTimer from here up: no notice on the panel

int randomItemTile(int kind);   // kind 1..6 as a tile; the Full-E kind is a coin while fullEOption is off

// Once a pass: counts both timers down, drops an item (with its notice and alarm) on a
// free cell when the spawn timer runs out, and takes the notice away when it expires.
void tickItemSpawner();

}  // namespace zandrovia
