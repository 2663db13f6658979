// SPDX-License-Identifier: GPL-2.0-or-later
// The move attempt and the pickups.
#include "game/movement.h"

#include "console/console.h"
#include "display/match_screen.h"
#include "display/panel.h"
#include "game/damage.h"
#include "match/sounds.h"
#include "match/state.h"

namespace zandrovia {

namespace {

constexpr int BOMB_FLASHES = 5;
constexpr int FASTEST_BULLET = 1;
constexpr int COINS_PER_SPEED_STEP = 10;

void playEffect(const char* cue) {
    if (effectsOn == 1) playMusic(cue);
}

void pickUpCoin(int p) {
    Player& player = players[p];
    if (player.bulletInterval == FASTEST_BULLET) return;  // at top speed the coin is taken without counting
    ++player.gold;
    if (player.gold == COINS_PER_SPEED_STEP) {
        player.gold = 0;
        --player.bulletInterval;
        showSpeedStar(p);
    }
    playEffect(player.gold == 0 ? CUE_SPEED_UP : CUE_COIN);
    showGold(p);
}

void pickUpLife(int p) {
    if (players[p].energy >= MAX_ENERGY) return;
    ++players[p].energy;
    addEnergyCell(p);
    playEffect(CUE_LIFE);
}

// Distance does not matter and the shield does not soften it.
void pickUpBomb(int p) {
    for (int flash = 0; flash < BOMB_FLASHES; ++flash) {
        showBombFlash();
        playEffect(CUE_BOMB_BRIGHT);
        endFlash();
        playEffect(CUE_BOMB_DARK);
    }
    for (int q = 1; q <= playerCount; ++q) {
        if (q == p || !isAlive(q)) continue;
        loseEnergyUnit(q);
        if (players[q].energy == 0) eliminate(q);
    }
}

void stepOnMine(int p) {
    if (effectsOn != 1) return;  // harmless once a winner is known
    loseEnergyUnit(p);
    playMusic(CUE_MINE);
    if (players[p].energy == 0) eliminate(p);
}

void pickUpFullE(int p) {
    if (players[p].energy >= MAX_ENERGY) return;
    players[p].energy = MAX_ENERGY;
    refillEnergyBar(p);
    playEffect(CUE_FULL_E);
}

void pickUpShield(int p) {
    if (players[p].hitDamage != 2) return;
    players[p].hitDamage = 1;
    showShield(p);
    playEffect(CUE_SHIELD);
}

}  // namespace

// No bounds test: off the Board cellAt reads a wall, so an open stage border stops the
// player one cell beyond the play area at most.
void tryMove(int p) {
    Player& player = players[p];
    const int code = cellAt(player.row + stepRow, player.column + stepColumn);
    if (!blocksWalking(code)) {
        switch (code) {
            case TILE_COIN: pickUpCoin(p); break;
            case TILE_LIFE: pickUpLife(p); break;
            case TILE_BOMB: pickUpBomb(p); break;
            case TILE_MINE: stepOnMine(p); break;
            case TILE_FULL_E: pickUpFullE(p); break;
            case TILE_SHIELD: pickUpShield(p); break;
            default: break;
        }
        setCell(player.row, player.column, TILE_FLOOR);
        player.row = int16_t(player.row + stepRow);
        player.column = int16_t(player.column + stepColumn);
        if (isAlive(p)) setCell(player.row, player.column, p);  // the item is gone under the player
    }
    showPosition(p);
}

}  // namespace zandrovia
