// SPDX-License-Identifier: GPL-2.0-or-later
// bullets.h: each player's single bullet. A bullet leaves from its shooter's cell in the
// shooter's facing and is checked against the cell it reached one pass later.
#pragma once

namespace zandrovia {

void fireBullet(int p);     // launches p's bullet; nothing happens while one is already flying
void endBullet(int p);      // p's bullet stops; interval and countdown reload from p's bulletInterval

// Once a pass, for every flying bullet (an eliminated owner's too): first what its cell
// holds acts on it, then it steps if its countdown has run out.
void moveBullets();

}  // namespace zandrovia
