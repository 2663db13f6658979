// items.h: random items and their notice.
#pragma once

namespace zandrovia {

inline constexpr int ITEM_SPAWN_MIN = 6500;     // passes between two random items: at least this
inline constexpr int ITEM_SPAWN_SPREAD = 5000;  // plus less than this
inline constexpr int ITEM_NOTICE_PASSES = 99;   // the notice stays this long
inline constexpr int ITEM_NOTICE_OFF = 100;     // itemNoticeTimer at 100 and above: no notice shown

int randomItemTile(int kind);   // the tile of kind 1..6 under the Full-E option in force

// Called by the main loop once per pass, every pass of the match: lowers the timers,
// places a random item with its notice and alarm when due, blanks the notice 99 passes on.
void tickItemSpawner();

}  // namespace zandrovia
