// SPDX-License-Identifier: GPL-2.0-or-later
// The Orb: contact, its walk and its turns.
#include "game/orb.h"

#include "console/console.h"
#include "game/damage.h"
#include "match/setup.h"
#include "match/sounds.h"
#include "match/state.h"

namespace zandrovia {

namespace {

void touch(int p) {
    loseEnergyUnit(p);
    if (players[p].energy == 0) eliminate(p);
    playMusic(CUE_ORB_HIT);
    const BoardCell cell = randomEmptyCell(BOARD_ROWS, BOARD_COLUMNS);
    if (cell.row == 0) return;  // no floor to jump to: the Orb stays
    orb.row = cell.row;
    orb.column = cell.column;
}

void turn() {
    int direction;
    do direction = 1 + int(random() * 4);
    while (direction == orb.direction);
    orb.direction = int16_t(direction);
}

}  // namespace

void orbStep() {
    const int code = cellAt(orb.row, orb.column);
    if (isPlayerCode(code)) {
        touch(code);
        return;
    }
    if (!orbStandsOn(code) || orb.delay >= 1) return;
    if (code == TILE_ORB) setCell(orb.row, orb.column, TILE_FLOOR);
    orb.delay = ORB_STEP_DELAY;
    const Step step = directionStep(orb.direction);
    const int row = orb.row + step.row, column = orb.column + step.column;
    const int ahead = cellAt(row, column);  // a wall off the Board
    if (!orbEnters(ahead)) {
        turn();
        return;
    }
    orb.row = int16_t(row);
    orb.column = int16_t(column);
    if (ahead == TILE_FLOOR) setCell(row, column, TILE_ORB);
}

}  // namespace zandrovia
