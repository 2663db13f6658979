// movement.h: one step of a player and what it finds there.
#pragma once

namespace zandrovia {

// Called by dispatchKey with stepRow and stepColumn set, for a living player p: walls,
// bricks, hard bricks and water block; items take effect and vanish under the player;
// the panel's position line is rewritten either way. May eliminate p (mine) or others
// (bomb) and so declare the winner.
void tryMove(int p);

}  // namespace zandrovia
