// input.h: what the key of a poll means for one player.
#pragma once

#include "match/state.h"     // keyPressed, stepRow, stepColumn

namespace zandrovia {

// Looks keyPressed up among p's five keys, in action order: a move sets stepRow and
// stepColumn, tries the step and turns p whether or not it worked; fire shoots. An Esc
// that is nobody's key asks whether to leave, as long as no one has won. Expects p alive.
void dispatchKey(int p);

}  // namespace zandrovia
