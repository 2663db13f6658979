// bullets.h: one bullet per player, fired from the player's cell in its facing.
#pragma once

namespace zandrovia {

// Called by dispatchKey on p's fire key: starts the bullet unless it is still in flight.
void fireBullet(int p);
// Step 5 of every pass: each bullet, owners eliminated or not, is tested against the
// cell it entered in an earlier pass and then steps when its countdown runs out.
void moveBullets();
// Called by moveBullets and applyBulletHit: the bullet is idle and both its interval and
// countdown are loaded from p's bulletInterval.
void endBullet(int p);

}  // namespace zandrovia
