// SPDX-License-Identifier: GPL-2.0-or-later
// world.h: the game's vocabulary (tile and direction codes, the records of a player, a
// bullet and the Orb) and the basic operations on the Board. The state itself, the
// Board included, is declared in state.h.
//
//   if (cellAt(row - 1, column) == TILE_WALL) ...
//   BoardCell cell = randomEmptyCell(70, 100);   // row 0: the range holds no floor
#pragma once

#include <cstdint>

namespace zandrovia {

// Tile codes of the Board.
enum : int16_t {
    TILE_FLOOR = 0,
    TILE_PLAYER_1 = 1,
    TILE_PLAYER_2 = 2,
    TILE_PLAYER_3 = 3,
    TILE_PLAYER_4 = 4,
    TILE_WALL = 5,
    TILE_BULLET = 6,
    TILE_BRICK = 7,
    TILE_WATER = 8,
    TILE_COIN = 9,
    TILE_LIFE = 10,
    TILE_BOMB = 11,
    TILE_ORB = 12,
    TILE_MINE = 13,
    TILE_FULL_E = 14,
    TILE_HARD_BRICK = 15,
    TILE_SHIELD = 16,
};

// Direction codes: facing, bullets, the Orb and the first four key actions.
enum : int16_t { DIR_NONE = 0, DIR_UP = 1, DIR_RIGHT = 2, DIR_DOWN = 3, DIR_LEFT = 4 };

// The actions a player has keys for; the four moves share the direction codes.
enum : int { ACTION_UP = 1, ACTION_RIGHT = 2, ACTION_DOWN = 3, ACTION_LEFT = 4, ACTION_FIRE = 5 };
inline constexpr int ACTIONS = 5;

// Who plays a player: the keyboard, or the computer at a level. The random-keys kind
// presses random keys, to measure the levels against; the game's screens offer only
// easy, normal and hard.
enum : int16_t { LEVEL_KEYBOARD = 0, LEVEL_EASY = 1, LEVEL_NORMAL = 2, LEVEL_HARD = 3, LEVEL_RANDOM_KEYS = 4 };

inline constexpr int BOARD_ROWS = 70;       // play area rows 1..70; row 0 is never loaded
inline constexpr int BOARD_COLUMNS = 100;   // play area columns 1..100; column 0 is never loaded
inline constexpr int MAX_ENERGY = 12;
inline constexpr int MAX_PLAYERS = 4;

struct Step {
    int row, column;
};

struct Bullet {
    int16_t row, column;        // where the bullet is; a new bullet starts on its shooter's cell
    int16_t direction;          // DIR_NONE while no bullet flies: then its owner can shoot
    int16_t stepInterval;       // how many passes each step of this bullet takes
    int16_t countdown;          // passes to go before it steps again
};

struct Player {
    int16_t row, column;        // position, 1..70 and 1..100
    int16_t energy;             // 0..MAX_ENERGY; 0 means eliminated
    int16_t facing;             // the direction of the last move key, which is where shots go
    int16_t gold;               // coins towards the next speed step, 0..9
    int16_t hitDamage;          // units a bullet costs: 2, halved to 1 by the shield
    int16_t bulletInterval;     // 1..4, the stepInterval the next shot gets; coins lower it
    Bullet bullet;
};

struct Orb {
    int16_t direction;          // DIR_NONE: inactive
    int16_t delay;              // passes still to wait before a step
    int16_t row, column;
};

struct BoardCell {
    int16_t row, column;
};  // row 0: no cell

int cellAt(int row, int column);                // TILE_WALL outside rows 0..70, columns 0..100
void setCell(int row, int column, int code);    // ignored outside rows 0..70, columns 0..100
Step directionStep(int direction);              // row and column step; DIR_NONE and others (0, 0)
bool isAlive(int p);                            // player p's energy is not 0

// What a tile code means to the rules, for the rules and for the computers that predict them.
bool isPlayerCode(int code);                    // TILE_PLAYER_1..TILE_PLAYER_4
bool blocksWalking(int code);                   // a player cannot step in: wall, brick, water, hard brick
bool orbStandsOn(int code);                     // the Orb may stand on it and still step from it
bool orbEnters(int code);                       // the Orb walks into it (a player too); any other code turns it

// Draws a row and then a column within 1..rows, 1..columns until the cell is floor. With
// no floor in that range it draws nothing and gives {0, 0}.
BoardCell randomEmptyCell(int rows, int columns);

}  // namespace zandrovia
