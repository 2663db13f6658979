// SPDX-License-Identifier: GPL-2.0-or-later
// damage.h: losing energy, being knocked out, and the end of a match with one survivor.
#pragma once

namespace zandrovia {

inline constexpr int WINNER_COUNTDOWN = 600;    // passes between the winner text and the closing sequence
inline constexpr int RELOCATE_ROWS = 69;        // a player thrown away by a hit lands within rows 1..69
inline constexpr int RELOCATE_COLUMNS = 99;     // and columns 1..99

void loseEnergyUnit(int p);     // one unit off p's energy (it stays at 0 once there) and its bar cell blanked
void eliminate(int p);  // for p at 0 energy: off the Board, " GAME OVER! " on the panel, then checkLastStanding
// With a single player left and no winner yet, that player wins: the winner text, the
// fanfare, WINNER_COUNTDOWN passes to go, effects off and the Orb halted.
void checkLastStanding();

// shooter's bullet has reached victim's cell: the flash, hitDamage units lost, perhaps
// the elimination, the hit cue, the bullet ended; a survivor is thrown elsewhere.
void applyBulletHit(int victim, int shooter);
void relocatePlayer(int p);  // p onto a random floor cell of that range (or kept where it is), Board and panel updated

}  // namespace zandrovia
