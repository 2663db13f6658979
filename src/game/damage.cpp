// SPDX-License-Identifier: GPL-2.0-or-later
// Damage, elimination and the last player standing.
#include "game/damage.h"

#include "console/console.h"
#include "display/match_screen.h"
#include "display/message_row.h"
#include "display/panel.h"
#include "game/bullets.h"
#include "match/sounds.h"
#include "match/state.h"

namespace zandrovia {

void loseEnergyUnit(int p) {
    // Callers compare energy with 0 exactly, so it must not go below: with 1 unit left and a
    // hitDamage of 2, the second call does nothing.
    if (players[p].energy <= 0) return;
    --players[p].energy;
    erasePanelEnergyCell(p);
}

void eliminate(int p) {
    setCell(players[p].row, players[p].column, TILE_FLOOR);
    showGameOver(p);
    checkLastStanding();
}

void checkLastStanding() {
    int living = 0, last = 0;
    for (int p = 1; p <= playerCount; ++p) {
        if (!isAlive(p)) continue;
        ++living;
        last = p;
    }
    // A running countdown means the winner is already settled; without this test a later
    // elimination could start it again.
    if (living != 1 || matchOverCountdown > 0) return;
    winner = int16_t(last);
    showWinnerText();
    matchOverCountdown = WINNER_COUNTDOWN;
    playMusic(CUE_WINNER);
    effectsOn = 0;
    orb.direction = DIR_NONE;
}

void applyBulletHit(int victim, int shooter) {
    showHitFlash();
    // hitDamage is 2 without a shield and 1 with one.
    for (int unit = 0; unit < players[victim].hitDamage; ++unit) loseEnergyUnit(victim);
    if (players[victim].energy == 0) eliminate(victim);  // the victim stood in the bullet's cell, now floor
    playMusic(CUE_PLAYER_HIT);
    endBullet(shooter);
    if (players[victim].energy > 0) {
        // endBullet keeps row and column, so they still give the cell of the hit. It is cleared
        // before the move, or the victim's code would stay behind there.
        setCell(players[shooter].bullet.row, players[shooter].bullet.column, TILE_FLOOR);
        relocatePlayer(victim);
    }
    endFlash();
}

void relocatePlayer(int p) {
    const BoardCell cell = randomEmptyCell(RELOCATE_ROWS, RELOCATE_COLUMNS);
    // Row 0 means no floor cell was found; the old position is then stamped again below.
    if (cell.row != 0) {
        players[p].row = cell.row;
        players[p].column = cell.column;
    }
    setCell(players[p].row, players[p].column, p);
    showPosition(p);
}

}  // namespace zandrovia
