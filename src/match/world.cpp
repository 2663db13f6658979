// The global state of the game and its basic operations.
#include "match/world.h"

#include "console/console.h"

#include <cmath>

namespace zandrovia {

int16_t language = 0;
int16_t orbOption = 1;
int16_t fullEOption = 1;

int16_t stageCount = 0, selectedStage = 1, playerCount = 2;

int16_t board[BOARD_ROWS + 1][BOARD_COLUMNS + 1];

Player players[MAX_PLAYERS + 1];
Orb orb;

int16_t itemSpawnTimer = 8500;
int16_t itemNoticeTimer = 150;
int16_t blinkPhase = 1;
int16_t effectsOn = 1;
int16_t matchOverCountdown = 0;
int16_t winner = 0;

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
