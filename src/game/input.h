// input.h: a polled key offered to one player.
#pragma once

#include "match/state.h"     // keyPressed, stepRow, stepColumn

namespace zandrovia {

// Called by the main loop for each living player p in order, twice per pass: the first
// of p's bindings (up, right, down, left, fire) equal to keyPressed decides; a direction
// moves (tryMove) and then turns p, fire shoots, and Esc bound to nobody opens the exit
// prompt while no winner is known.
void dispatchKey(int p);

}  // namespace zandrovia
