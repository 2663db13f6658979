// SPDX-License-Identifier: GPL-2.0-or-later
// The basic operations on the Board.
#include "match/world.h"

#include "console/console.h"
#include "match/state.h"

#include <cmath>

namespace zandrovia {

namespace {
bool onBoard(int row, int column) { return row >= 0 && row <= BOARD_ROWS && column >= 0 && column <= BOARD_COLUMNS; }
}  // namespace

int cellAt(int row, int column) { return onBoard(row, column) ? int(board[row][column]) : int(TILE_WALL); }

void setCell(int row, int column, int code) {
    if (onBoard(row, column)) board[row][column] = int16_t(code);
}

Step directionStep(int direction) {
    switch (direction) {
        case DIR_UP: return {-1, 0};
        case DIR_RIGHT: return {0, 1};
        case DIR_DOWN: return {1, 0};
        case DIR_LEFT: return {0, -1};
        default: return {0, 0};
    }
}

bool isAlive(int p) { return players[p].energy != 0; }

bool isPlayerCode(int code) { return code >= TILE_PLAYER_1 && code <= TILE_PLAYER_4; }

bool blocksWalking(int code) {
    return code == TILE_WALL || code == TILE_BRICK || code == TILE_WATER || code == TILE_HARD_BRICK;
}

bool orbStandsOn(int code) {
    return code == TILE_FLOOR || code == TILE_BULLET || code == TILE_ORB || code == TILE_MINE ||
           code == TILE_HARD_BRICK;
}

bool orbEnters(int code) { return orbStandsOn(code) || isPlayerCode(code); }

// The scan first keeps a Board without floor from turning the draw into an endless loop;
// with floor present the draws are exactly those of an unchecked search.
BoardCell randomEmptyCell(int rows, int columns) {
    bool anyFloor = false;
    for (int row = 1; row <= rows && !anyFloor; ++row)
        for (int column = 1; column <= columns && !anyFloor; ++column) anyFloor = cellAt(row, column) == TILE_FLOOR;
    if (!anyFloor) return {0, 0};
    for (;;) {
        int row = 1 + int(std::floor(random() * rows));
        int column = 1 + int(std::floor(random() * columns));
        if (cellAt(row, column) == TILE_FLOOR) return {int16_t(row), int16_t(column)};
    }
}

}  // namespace zandrovia
