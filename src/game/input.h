// SPDX-License-Identifier: GPL-2.0-or-later
// input.h: what the key of a poll means for one player.
#pragma once

#include "match/state.h"     // keyPressed, stepRow, stepColumn

namespace zandrovia {

// Looks keyPressed up among p's five keys, in action order, and carries out the first
// that matches (performAction). An Esc that is nobody's key asks whether to leave, as
// long as no one has won. A computer player's keys match nothing: it takes the action
// computerAction chooses, as if its own key had been polled. Expects p alive.
void dispatchKey(int p);

// What p's key for action ACTION_UP..ACTION_FIRE does: a move sets stepRow and
// stepColumn, tries the step and turns p whether or not it worked; fire shoots.
void performAction(int p, int action);

}  // namespace zandrovia
