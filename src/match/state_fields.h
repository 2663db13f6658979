// SPDX-License-Identifier: GPL-2.0-or-later
// state_fields.h: the one list of the state the game's parts share. A row per global:
// its type, its array dimensions, the value every element has at program start, and how
// the replays' fingerprint folds it. state.h declares the names from this list,
// state.cpp defines them and resets them, shell/fingerprint.cpp folds them; a new row is
// in all four at once. Each reader defines STATE_FIELD and includes this file inside
// namespace zandrovia, so there is no include guard. The initial values use names from
// match/world.h and match/setup.h.
//
//   #define STATE_FIELD(type, name, dims, initial, fp, from) extern type name dims;
//   #include "match/state_fields.h"
//   #undef STATE_FIELD
//
// fp: the fingerprint folds every row of pass 1 in the order of this list, then those of
// pass 2 and so on; 0 leaves a row out (say why on the row). The passes keep the order of
// the fingerprints the recorded runs in tests/replays end with: moving a row within its
// pass or to another one changes them, and so does a new row that is folded. from: the
// first index of each dimension that the fingerprint folds; 1 leaves the unused [0] out.
// An array's initial value must be its element's empty value (0, "", T{}): state.cpp
// checks it.

// clang-format off
// Run settings -----------------------------------------------------------------------------------------------------
//          type          name                  dims                                 initial             fp  from
STATE_FIELD(int16_t,      language,             ,                                    0,                  1,  0)  // 1 English, 2 Spanish; 0 before the first screen is answered
STATE_FIELD(int16_t,      orbOption,            ,                                    1,                  1,  0)  // 1: matches have an Orb
STATE_FIELD(int16_t,      fullEOption,          ,                                    1,                  1,  0)  // 1: Full-E items exist; 0: they are coins
STATE_FIELD(int16_t,      computerLevel,        [MAX_PLAYERS + 1],                   LEVEL_KEYBOARD,     2,  0)  // [1..4]: LEVEL_KEYBOARD for a person, else the computer's level
STATE_FIELD(int16_t,      defaultComputerLevel, ,                                    LEVEL_NORMAL,       1,  0)  // the level of a player the Options screen makes a computer
// keyBinding[p][a]: the key text of player 1..4 for action 1..5, upper-cased as pollKey
// texts are before they are compared. Every text is unique in the table.
STATE_FIELD(std::string,  keyBinding,           [MAX_PLAYERS + 1][ACTIONS + 1],      "",                 6,  1)

// Match settings ---------------------------------------------------------------------------------------------------
STATE_FIELD(int16_t,      stageCount,           ,                                    0,                  1,  0)  // stages the stage file announces
STATE_FIELD(int16_t,      selectedStage,        ,                                    1,                  1,  0)  // 1..stageCount, the stage to play
STATE_FIELD(int16_t,      playerCount,          ,                                    2,                  1,  0)  // 2..4
STATE_FIELD(std::string,  stageLine,            ,                                    "",                 4,  0)  // the stage file's line read last, at most STAGE_LINE_KEPT characters

// The match --------------------------------------------------------------------------------------------------------
STATE_FIELD(int16_t,      board,                [BOARD_ROWS + 1][BOARD_COLUMNS + 1], TILE_FLOOR,         5,  0)  // the Board, [row][column]: rows 0..70, columns 0..100
STATE_FIELD(Player,       players,              [MAX_PLAYERS + 1],                   Player{},           5,  1)  // players[1..4]; [0] is unused
STATE_FIELD(Orb,          orb,                  ,                                    Orb{},              5,  0)  // the Orb; DIR_NONE as its direction while inactive
STATE_FIELD(int16_t,      itemSpawnTimer,       ,                                    ITEM_SPAWN_FIRST,   1,  0)  // passes left before another random item appears
STATE_FIELD(int16_t,      itemNoticeTimer,      ,                                    ITEM_NOTICE_START,  1,  0)  // 99..1 while the panel shows the item notice; from 100 up, none
STATE_FIELD(int16_t,      blinkPhase,           ,                                    1,                  1,  0)  // 1..13, the coin colour
STATE_FIELD(int16_t,      effectsOn,            ,                                    1,                  1,  0)  // 1 until someone has won: sounds, mines
STATE_FIELD(int16_t,      matchOverCountdown,   ,                                    0,                  1,  0)  // passes left after a winner is known; 0 while undecided
STATE_FIELD(int16_t,      winner,               ,                                    0,                  1,  0)  // the last player left
STATE_FIELD(int16_t,      winnerTextColour,     ,                                    0,                  1,  0)  // never reset by a match: each match goes on from the last

// The pass ---------------------------------------------------------------------------------------------------------
STATE_FIELD(std::string,  keyPressed,           ,                                    "",                 3,  0)  // what this poll returned, upper-cased; "" when no key waited
STATE_FIELD(int16_t,      pollIndex,            ,                                    1,                  1,  0)  // which poll of the pass is in hand: 1 or 2
STATE_FIELD(int16_t,      stepRow,              ,                                    0,                  1,  0)  // the step of the move attempt: -1, 0 or +1
STATE_FIELD(int16_t,      stepColumn,           ,                                    0,                  1,  0)  // the step of the move attempt: -1, 0 or +1
// clang-format on
