// damage.h: energy loss, elimination and the last player standing.
#pragma once

namespace zandrovia {

inline constexpr int WINNER_COUNTDOWN = 600;    // passes from the declaration to the closing sequence
inline constexpr int RELOCATE_ROWS = 69;        // a relocated player lands on rows 1..69
inline constexpr int RELOCATE_COLUMNS = 99;     // and columns 1..99

// Called by bullets, the bomb, mines and the Orb: one unit less, never below 0, and that
// unit's bar cell blanked.
void loseEnergyUnit(int p);
// Called when p's energy has just reached 0: p's cell cleared, " GAME OVER! " on its bar,
// then the last-standing check.
void eliminate(int p);
// Called by eliminate: with exactly one player left, declares it the winner (text,
// fanfare, countdown 600, effects off, Orb stopped). A declared winner is never replaced.
void checkLastStanding();
// Called by moveBullets when shooter's bullet stands in victim's cell: flash, damage,
// possible elimination, the hit sound, the bullet ended and the survivor relocated.
void applyBulletHit(int victim, int shooter);
// Called by applyBulletHit: p on a random floor cell of rows 1..69, columns 1..99; with no
// floor there p stays where it is.
void relocatePlayer(int p);

}  // namespace zandrovia
