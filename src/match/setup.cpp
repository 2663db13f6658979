// SPDX-License-Identifier: GPL-2.0-or-later
// Match set-up: every player, the Orb and the counters to their start values.
#include "match/setup.h"

#include "console/console.h"
#include "match/sounds.h"
#include "match/state.h"

namespace zandrovia {

namespace {

constexpr int START_BULLET_INTERVAL = 4;
constexpr int START_HIT_DAMAGE = 2;

void placeAt(int p, BoardCell cell) {
    players[p].row = cell.row;
    players[p].column = cell.column;
}

}  // namespace

void setUpMatchRecords() {
    for (int p = 1; p <= MAX_PLAYERS; ++p) {
        Player& player = players[p];
        player.facing = int16_t(p);
        player.energy = MAX_ENERGY;
        player.bulletInterval = START_BULLET_INTERVAL;
        player.bullet.direction = DIR_NONE;
        player.bullet.stepInterval = START_BULLET_INTERVAL;
        player.bullet.countdown = START_BULLET_INTERVAL;
        player.hitDamage = START_HIT_DAMAGE;
        player.gold = 0;
    }
    itemSpawnTimer = ITEM_SPAWN_FIRST;
    itemNoticeTimer = ITEM_NOTICE_START;
    placeAt(1, START_CELLS[0]);
    if (playerCount == 2) {
        placeAt(2, START_CELLS[MAX_PLAYERS - 1]);
    } else {
        for (int p = 2; p <= MAX_PLAYERS; ++p) placeAt(p, START_CELLS[p - 1]);
    }
    orb.direction = orbOption == 1 ? DIR_DOWN : DIR_NONE;
    orb.delay = ORB_STEP_DELAY;
    // The cell is drawn even with the Orb off; without floor anywhere it stays {0, 0}.
    BoardCell cell = randomEmptyCell(BOARD_ROWS, BOARD_COLUMNS);
    orb.row = cell.row;
    orb.column = cell.column;
    playMusic(CUE_MATCH_TEMPO);
    effectsOn = 1;
    matchOverCountdown = 0;
    blinkPhase = 1;
}

}  // namespace zandrovia
