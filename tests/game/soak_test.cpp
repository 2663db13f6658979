// SPDX-License-Identifier: GPL-2.0-or-later
// Random stages, random keys for up to four players, every invariant of the match state
// checked after every pass. A short run belongs to every test run; the long one:
//   ZANDROVIA_SOAK_PASSES=1000000 ./tests/zandrovia_tests --gtest_filter='Soak.*'
#include "computers/computer.h"
#include "game/match_helpers.h"
#include "game/orb.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>

namespace zandrovia {
namespace {

constexpr long SHORT_RUN_PASSES = 30000;
constexpr int MATCH_PASS_LIMIT = 15000;   // a stalled match gives way to a new stage

// What a stage can hold besides floor; bullet and Orb marks come only from play.
constexpr int16_t STAGE_TILES[10] = {TILE_WALL, TILE_BRICK, TILE_WATER,  TILE_COIN,       TILE_LIFE,
                                     TILE_BOMB, TILE_MINE,  TILE_FULL_E, TILE_HARD_BRICK, TILE_SHIELD};

struct Soak {
    std::mt19937 rng{20240601};
    long passes = 0, matches = 0, exits = 0, winners = 0;
    bool computers = false;     // computers of every kind take some of the seats

    int roll(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }

    // Mostly floor; now and then an open border, a crowded stage or one without floor.
    void buildStage() {
        const bool closed = roll(2) == 0;
        const int density = roll(8) == 0 ? 100 : 5 + roll(40);
        for (int r = 0; r <= BOARD_ROWS; ++r)
            for (int c = 0; c <= BOARD_COLUMNS; ++c) {
                int code = TILE_FLOOR;
                if (r > 0 && c > 0 && roll(100) < density) code = STAGE_TILES[roll(10)];
                if (closed && r > 0 && c > 0 && (r == 1 || c == 1 || r == BOARD_ROWS || c == BOARD_COLUMNS))
                    code = TILE_WALL;
                board[r][c] = int16_t(code);
            }
    }

    void startMatch() {
        buildStage();
        playerCount = int16_t(2 + roll(3));
        orbOption = int16_t(roll(4) != 0);
        fullEOption = int16_t(roll(2));
        language = int16_t(1 + roll(2));
        if (computers) {
            for (int p = 1; p <= MAX_PLAYERS; ++p) computerLevel[p] = int16_t(roll(3) == 0 ? 0 : 1 + roll(4));
            seedComputers(roll(1000));
        }
        setUpMatch();
        resetComputers();
        if (roll(3) == 0)  // a match near its end, so that winners and closing sequences come often
            for (int p = 1; p <= playerCount; ++p) players[p].energy = int16_t(1 + roll(3));
        ++matches;
    }

    // Up to two keys a pass: bound keys mostly, unbound ones, and Esc with its answer.
    void pressRandomKeys() {
        if (keysWaiting() > 3) return;
        for (int k = roll(3); k > 0; --k) {
            const int pick = roll(10000);
            if (pick < 9000) pushKey(keyBinding[1 + roll(4)][1 + roll(5)]);
            else if (pick < 9800) pushKey(std::string(1, "qzjp19"[roll(6)]));
            else if (pick < 9995) pressKeys({escKey(), roll(2) ? "x" : "Q", "n"});
            else pressKeys({escKey(), roll(2) ? "y" : "S"});
        }
    }
};

bool onBoard(int row, int column) { return row >= 0 && row <= BOARD_ROWS && column >= 0 && column <= BOARD_COLUMNS; }

// Once the players are stamped in: every living player is in its cell, or a higher living player
// sharing it is.
void checkStamped() {
    for (int p = 1; p <= playerCount; ++p) {
        if (!isAlive(p)) continue;
        const int code = cellAt(players[p].row, players[p].column);
        ASSERT_GE(code, p) << "player " << p;
        ASSERT_LE(code, playerCount);
        ASSERT_TRUE(isAlive(code));
        ASSERT_EQ(players[code].row, players[p].row);
        ASSERT_EQ(players[code].column, players[p].column);
    }
}

void checkInvariants() {
    int living = 0;
    for (int p = 1; p <= playerCount; ++p) {
        const Player& player = players[p];
        ASSERT_TRUE(player.energy >= 0 && player.energy <= MAX_ENERGY) << p;
        ASSERT_TRUE(player.gold >= 0 && player.gold <= 9) << p;
        ASSERT_TRUE(player.bulletInterval >= 1 && player.bulletInterval <= 4) << p;
        ASSERT_TRUE(player.hitDamage == 1 || player.hitDamage == 2) << p;
        ASSERT_TRUE(player.facing >= DIR_UP && player.facing <= DIR_LEFT) << p;
        ASSERT_TRUE(onBoard(player.row, player.column)) << p;
        const Bullet& bullet = player.bullet;
        ASSERT_TRUE(bullet.direction >= DIR_NONE && bullet.direction <= DIR_LEFT) << p;
        ASSERT_TRUE(bullet.stepInterval >= 1 && bullet.stepInterval <= 4) << p;
        ASSERT_TRUE(bullet.countdown >= 1 && bullet.countdown <= 4) << p;
        // At most one step off the Board, where its next hit test ends it.
        if (bullet.direction != DIR_NONE) {
            ASSERT_TRUE(bullet.row >= -1 && bullet.row <= BOARD_ROWS + 1 && bullet.column >= -1 &&
                        bullet.column <= BOARD_COLUMNS + 1)
                << p;
        }
        living += isAlive(p);
    }
    ASSERT_TRUE(onBoard(orb.row, orb.column));
    ASSERT_TRUE(orb.delay >= ORB_DELAY_LOWEST && orb.delay <= 2);
    int orbMarks = 0;
    for (int r = 0; r <= BOARD_ROWS; ++r)
        for (int c = 0; c <= BOARD_COLUMNS; ++c) {
            const int code = board[r][c];
            ASSERT_TRUE(code >= TILE_FLOOR && code <= TILE_SHIELD) << r << "," << c;
            if (code >= TILE_PLAYER_1 && code <= TILE_PLAYER_4) {
                ASSERT_LE(code, playerCount);
                ASSERT_TRUE(isAlive(code)) << code;
                ASSERT_TRUE(players[code].row == r && players[code].column == c) << code;
            }
            if (code == TILE_BULLET) {
                bool flying = false;
                for (int p = 1; p <= playerCount; ++p)
                    flying |= players[p].bullet.direction != DIR_NONE && players[p].bullet.row == r &&
                              players[p].bullet.column == c;
                ASSERT_TRUE(flying) << "a bullet mark without its bullet at " << r << "," << c;
            }
            if (code == TILE_ORB) {
                ++orbMarks;
                ASSERT_TRUE(orb.row == r && orb.column == c);
            }
        }
    ASSERT_LE(orbMarks, 1);
    ASSERT_TRUE(itemSpawnTimer >= 1 && itemSpawnTimer < 11500);
    ASSERT_TRUE(itemNoticeTimer >= 1 && itemNoticeTimer <= 150);
    ASSERT_TRUE(blinkPhase >= 1 && blinkPhase <= 13);
    ASSERT_TRUE(matchOverCountdown >= 0 && matchOverCountdown <= 600);
    if (matchOverCountdown > 0) {
        ASSERT_EQ(effectsOn, 0);
        ASSERT_EQ(orb.direction, DIR_NONE);
        ASSERT_LE(living, 1);
    } else {
        ASSERT_EQ(effectsOn, 1);
        ASSERT_GE(living, 2);
    }
    ASSERT_EQ(screen.width, 40);
}

// Plays matches until target passes, checking the invariants of every pass.
void runSoak(Soak& soak, long target) {
    TestConsole console;
    musicLog = nullptr;                  // a million passes of music would fill the log
    setDefaultBindings();
    seedRandom(11);
    soak.startMatch();
    int passesThisMatch = 0;
    while (soak.passes < target) {
        soak.pressRandomKeys();
        stampPlayers();                  // as the next pass begins by doing, to check it
        checkStamped();
        if (testing::Test::HasFatalFailure()) break;
        const bool over = runPass();
        ++soak.passes;
        ++passesThisMatch;
        if (over) {
            ASSERT_EQ(screen.width, 80);
            (matchOverCountdown == 0 && effectsOn == 0 ? soak.winners : soak.exits)++;
        } else {
            checkInvariants();
            if (testing::Test::HasFatalFailure()) break;
        }
        if (over || passesThisMatch >= MATCH_PASS_LIMIT) {
            clearKeyBuffer();
            soak.startMatch();
            passesThisMatch = 0;
        }
    }
    // Kept in the test report (--gtest_output=xml), not printed.
    testing::Test::RecordProperty(soak.computers ? "soak with computers" : "soak",
                                  std::to_string(soak.passes) + " passes, " + std::to_string(soak.matches) +
                                      " matches, " + std::to_string(soak.winners) + " won, " +
                                      std::to_string(soak.exits) + " left through the prompt");
}

long soakTarget() {
    const char* setting = std::getenv("ZANDROVIA_SOAK_PASSES");
    return setting ? std::atol(setting) : SHORT_RUN_PASSES;
}

TEST(Soak, RandomMatchesKeepEveryInvariant) {
    Soak soak;
    runSoak(soak, soakTarget());
    EXPECT_GT(soak.winners, 0);
    EXPECT_GT(soak.exits, 0);
}

// The same with computer players in some seats: whatever the stage (an open border, no
// floor at all) they keep to the Board and to the rules.
TEST(Soak, MatchesWithComputersKeepEveryInvariant) {
    Soak soak;
    soak.computers = true;
    runSoak(soak, soakTarget());
    for (int16_t& level : computerLevel) level = LEVEL_KEYBOARD;  // as the other tests expect
    EXPECT_GT(soak.winners, 0);
}

}  // namespace
}  // namespace zandrovia
