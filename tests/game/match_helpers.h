// SPDX-License-Identifier: GPL-2.0-or-later
// match_helpers.h: small fixtures for the tests of a match: a hand-built Board, a match
// set up on it and screen fixtures; ConsoleHooks to act while it runs.
//
//   MatchFixture match(2);              // closed stage, defaults, set-up, seeded random
//   match.at(2, 3) = TILE_COIN;
//   pressKeys({"d"}); runPass();
//   expectScreenFixture("panel_after_coin");
#pragma once

#include "console/core/core.h"
#include "flow/match_sequences.h"
#include "game/main_loop.h"
#include "keys/bindings.h"
#include "match/setup.h"
#include "match/state.h"
#include "support/console_hooks.h"
#include "support/test_console.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

namespace zandrovia {

// The play area all one code; row 0 and column 0 floor, as no stage loads them.
inline void fillPlayArea(int code) {
    for (int r = 0; r <= BOARD_ROWS; ++r)
        for (int c = 0; c <= BOARD_COLUMNS; ++c) board[r][c] = int16_t(r == 0 || c == 0 ? TILE_FLOOR : code);
}

// Floor inside a wall on the outermost rows and columns of the play area.
inline void closedStage() {
    fillPlayArea(TILE_FLOOR);
    for (int r = 1; r <= BOARD_ROWS; ++r) board[r][1] = board[r][BOARD_COLUMNS] = TILE_WALL;
    for (int c = 1; c <= BOARD_COLUMNS; ++c) board[1][c] = board[BOARD_ROWS][c] = TILE_WALL;
}

inline void pressKeys(std::initializer_list<std::string> keys) {
    for (const std::string& key : keys) pushKey(key);
}

inline std::string escKey() { return std::string(1, KEY_ESC); }

// A match set up on a closed stage with the default keys, the Orb off and English
// texts, from the state of a program just started; the random generator seeded so
// every run draws the same.
struct MatchFixture {
    TestConsole console;

    explicit MatchFixture(int count = 2, int lang = 1, int orbOn = 0, int fullE = 1) {
        resetRunState();
        language = int16_t(lang);
        orbOption = int16_t(orbOn);
        fullEOption = int16_t(fullE);
        playerCount = int16_t(count);
        setDefaultBindings();
        closedStage();
        seedRandom(1);
        setUpMatch();
        console.music.clear();
    }
    int16_t& at(int row, int column) { return board[row][column]; }
    // Moves player p (its code too) to a cell; the Board is otherwise untouched.
    void place(int p, int row, int column) {
        players[p].row = int16_t(row);
        players[p].column = int16_t(column);
        board[row][column] = int16_t(p);
    }
};

// The 25 rows as text, then the 25 rows of colours, as the headless "screen" and
// "colours" commands print them.
inline std::string screenDump() {
    std::string out;
    for (int r = 1; r <= SCREEN_ROWS; ++r) out += screenRowText(r) + "\n";
    out += "--\n";
    for (int r = 1; r <= SCREEN_ROWS; ++r) out += screenRowColours(r) + "\n";
    out += "--\n";
    return out;
}

inline std::string fixturePath(const std::string& name) {
    return std::string(ZANDROVIA_SOURCE_DIR) + "/tests/display/fixtures/" + name + ".txt";
}

// Compares a screen with its saved fixture. ZANDROVIA_WRITE_FIXTURES=1 writes the file
// instead, for a new fixture that is then read and checked by hand.
inline void expectScreenFixture(const std::string& name, const std::string& dump = screenDump()) {
    const std::string path = fixturePath(name);
    if (std::getenv("ZANDROVIA_WRITE_FIXTURES")) {
        std::ofstream(path, std::ios::binary) << dump;
        return;
    }
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in) << "missing fixture " << path;
    std::stringstream saved;
    saved << in.rdbuf();
    EXPECT_EQ(dump, saved.str()) << "screen differs from " << path;
}

inline int countCue(const std::vector<std::string>& music, const std::string& cue) {
    int n = 0;
    for (const std::string& text : music) n += text == cue;
    return n;
}

}  // namespace zandrovia
