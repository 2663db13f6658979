// SPDX-License-Identifier: GPL-2.0-or-later
// movement.h: a player's step and whatever lies in the cell it steps into.
#pragma once

namespace zandrovia {

// p (alive) tries the step stepRow, stepColumn. Walls, both kinds of brick and water
// stop it; an item there acts and disappears as p arrives. The position on the panel is
// written again in every case. A mine can knock p out and a bomb the others, which may
// settle the match.
void tryMove(int p);

}  // namespace zandrovia
