// SPDX-License-Identifier: GPL-2.0-or-later
// Bullets: fired, tested against their cell, stepped.
#include "game/bullets.h"

#include "console/console.h"
#include "game/damage.h"
#include "match/sounds.h"
#include "match/state.h"

namespace zandrovia {

namespace {

// The hit test: what the cell a bullet entered in an earlier pass does to it.
void testHit(int p) {
    // Nothing happens over floor or the bullet's own mark: the default case lets the bullet fly
    // on.
    Bullet& bullet = players[p].bullet;
    const int code = cellAt(bullet.row, bullet.column);
    switch (code) {
        // A hard brick takes two bullets: the first leaves a plain brick, the second leaves floor.
        case TILE_HARD_BRICK:
            setCell(bullet.row, bullet.column, TILE_BRICK);
            endBullet(p);
            if (effectsOn == 1) playMusic(CUE_WALL_HIT);
            break;
        case TILE_WALL:  // also every cell off the Board
            endBullet(p);
            if (effectsOn == 1) playMusic(CUE_WALL_HIT);
            break;
        case TILE_BRICK:
        case TILE_COIN:
        case TILE_LIFE:
        case TILE_BOMB:
        case TILE_FULL_E:
            setCell(bullet.row, bullet.column, TILE_FLOOR);
            endBullet(p);
            if (effectsOn == 1) playMusic(CUE_DESTROY);
            break;
        case TILE_PLAYER_1:
        case TILE_PLAYER_2:
        case TILE_PLAYER_3:
        case TILE_PLAYER_4:
            // Player tiles equal player numbers. A fresh bullet starts in its shooter's cell and
            // would otherwise hit the shooter.
            if (code != p) applyBulletHit(code, p);
            break;
        default:  // floor, bullet marks, water, the Orb, mines, shields
            break;
    }
}

void stepBullet(int p) {
    Bullet& bullet = players[p].bullet;
    // With an interval of 3 the countdown goes 3, 2, 1, 0 and the bullet steps on the third pass;
    // with 1 it steps every pass.
    if (--bullet.countdown != 0) return;
    bullet.countdown = bullet.stepInterval;
    // Only a bullet mark is wiped, so water, mines and shields flown over stay on the Board.
    if (cellAt(bullet.row, bullet.column) == TILE_BULLET) setCell(bullet.row, bullet.column, TILE_FLOOR);
    const Step step = directionStep(bullet.direction);
    bullet.row = int16_t(bullet.row + step.row);
    bullet.column = int16_t(bullet.column + step.column);
    // Anything but floor is left as it is, because testHit has to read it in the next pass.
    if (cellAt(bullet.row, bullet.column) == TILE_FLOOR) setCell(bullet.row, bullet.column, TILE_BULLET);
}

}  // namespace

void fireBullet(int p) {
    Player& player = players[p];
    if (player.bullet.direction != DIR_NONE) return;
    if (effectsOn == 1) playMusic(CUE_SHOT);
    player.bullet.direction = player.facing;
    player.bullet.row = player.row;
    player.bullet.column = player.column;
}

void endBullet(int p) {
    Player& player = players[p];
    player.bullet.direction = DIR_NONE;
    // Coins lower the player's bulletInterval; the bullet's own copy is renewed here, so one in
    // flight keeps its pace until it ends.
    player.bullet.stepInterval = player.bulletInterval;
    player.bullet.countdown = player.bulletInterval;
}

void moveBullets() {
    for (int p = 1; p <= playerCount; ++p) {
        if (players[p].bullet.direction != DIR_NONE) testHit(p);
        // Asked again because testHit may just have ended the bullet, and a step would use up part
        // of the reloaded countdown.
        if (players[p].bullet.direction != DIR_NONE) stepBullet(p);
    }
}

}  // namespace zandrovia
