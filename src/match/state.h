// state.h: the state the game's parts share, all in one place. Every name here is a
// plain global from start to exit: the run settings, the key bindings, the Board, the
// records and counters of the match in play, the key of the poll in hand and the stage
// file's last line. A match leaves its values behind and the next one begins with
// setUpMatch(). State that one part alone keeps (a screen's cursor, the open stage
// file) stays in that part's own file.
//
//   if (language == 2) ...                      // anywhere above the console
//   resetRunState();                             // tests: everything as at program start
#pragma once

#include "match/world.h"

#include <cstdint>
#include <string>

namespace zandrovia {

// Run settings ------------------------------------------------------------------
extern int16_t language;        // 1 English, 2 Spanish; 0 before the first screen is answered
extern int16_t orbOption;       // 1: matches have an Orb
extern int16_t fullEOption;     // 1: Full-E items exist; 0: they are coins
extern int16_t computerLevel[MAX_PLAYERS + 1];  // [1..4]: LEVEL_KEYBOARD for a person, else the computer's level
extern int16_t defaultComputerLevel;            // the level of a player the Options screen makes a computer

// keyBinding[p][a]: the key text of player 1..4 for action 1..5, upper-cased as pollKey
// texts are before they are compared. Every text is unique in the table.
extern std::string keyBinding[MAX_PLAYERS + 1][ACTIONS + 1];

// Match settings ----------------------------------------------------------------
extern int16_t stageCount, selectedStage, playerCount;
extern std::string stageLine;   // the stage file's line read last, at most STAGE_LINE_KEPT characters

// The match ---------------------------------------------------------------------
// The Board, [row][column]: rows 0..70, columns 0..100.
extern int16_t board[BOARD_ROWS + 1][BOARD_COLUMNS + 1];

extern Player players[MAX_PLAYERS + 1];     // players[1..4]; [0] is unused
extern Orb orb;

extern int16_t itemSpawnTimer;      // passes left before another random item appears
extern int16_t itemNoticeTimer;     // counts 99..1 with the item notice on the panel; from 100 up, no notice
extern int16_t blinkPhase;          // 1..13, the coin colour
extern int16_t effectsOn;           // 1 until someone has won: sounds, mines
extern int16_t matchOverCountdown;  // passes left after a winner is known; 0 while undecided
extern int16_t winner;              // the last player left
extern int16_t winnerTextColour;    // 0 at program start and never reset: each match goes on from the last

// The pass ----------------------------------------------------------------------
extern std::string keyPressed;      // what this poll returned, upper-cased; "" when no key waited
extern int16_t pollIndex;           // which poll of the pass is in hand: 1 or 2
extern int16_t stepRow, stepColumn; // the step of the move attempt: -1, 0 or +1 each

void resetRunState();               // every name above back to its value at program start

}  // namespace zandrovia
