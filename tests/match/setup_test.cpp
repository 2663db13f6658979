// SPDX-License-Identifier: GPL-2.0-or-later
#include "game/match_helpers.h"

#include <gtest/gtest.h>

namespace zandrovia {
namespace {

struct StartCase {
    int count;
    BoardCell cells[MAX_PLAYERS];   // players 1..4; player 4's is set with three players too
};

TEST(SetUpMatch, PutsThePlayersOnTheirStartCells) {
    // clang-format off
    const StartCase cases[] = {
        {2, {{2, 2}, {69, 99}}},
        {3, {{2, 2}, {2, 99}, {69, 2}, {69, 99}}},
        {4, {{2, 2}, {2, 99}, {69, 2}, {69, 99}}},
    };
    // clang-format on
    for (const StartCase& c : cases) {
        MatchFixture match(c.count);
        for (int p = 1; p <= (c.count == 2 ? 2 : 4); ++p) {
            EXPECT_EQ(players[p].row, c.cells[p - 1].row) << c.count << " players, player " << p;
            EXPECT_EQ(players[p].column, c.cells[p - 1].column) << c.count << " players, player " << p;
        }
        // The players reach the Board only with the first pass.
        for (int p = 1; p <= c.count; ++p) EXPECT_EQ(cellAt(players[p].row, players[p].column), TILE_FLOOR);
    }
}

void expectStartValues() {
    for (int p = 1; p <= MAX_PLAYERS; ++p) {
        SCOPED_TRACE(p);
        const Player& player = players[p];
        EXPECT_EQ(player.facing, p);
        EXPECT_EQ(player.energy, 12);
        EXPECT_EQ(player.bulletInterval, 4);
        EXPECT_EQ(player.bullet.direction, DIR_NONE);
        EXPECT_EQ(player.bullet.stepInterval, 4);
        EXPECT_EQ(player.bullet.countdown, 4);
        EXPECT_EQ(player.hitDamage, 2);
        EXPECT_EQ(player.gold, 0);
    }
    EXPECT_EQ(itemSpawnTimer, 8500);
    EXPECT_EQ(itemNoticeTimer, 150);
    EXPECT_EQ(orb.delay, 2);
    EXPECT_EQ(effectsOn, 1);
    EXPECT_EQ(matchOverCountdown, 0);
    EXPECT_EQ(blinkPhase, 1);
}

TEST(SetUpMatch, GivesEveryRecordItsStartValues) {
    TestConsole console;
    setDefaultBindings();
    closedStage();
    playerCount = 3;
    orbOption = 1;
    setWidth(80);
    locate(3, 70);
    writeText("shell");
    setUpMatch();
    expectStartValues();
    EXPECT_EQ(orb.direction, DIR_DOWN);
    EXPECT_EQ(cellAt(orb.row, orb.column), TILE_FLOOR);  // not written before its first step
    EXPECT_EQ(screen.width, 40);
    for (int r = 1; r <= SCREEN_ROWS; ++r) EXPECT_EQ(console.row(r), std::string(40, ' '));
    EXPECT_EQ(console.music, (std::vector<std::string>{"t255l64"}));
    EXPECT_EQ(musicState.tempo, 255);
    EXPECT_EQ(musicState.length, 64);
}

TEST(SetUpMatch, DrawsTheOrbCellAlsoWithTheOrbOff) {
    TestConsole console;
    playerCount = 2;
    orbOption = 0;
    fillPlayArea(TILE_WALL);
    board[40][77] = TILE_FLOOR;   // the only floor cell
    setUpMatch();
    EXPECT_EQ(orb.direction, DIR_NONE);
    EXPECT_EQ(orb.row, 40);
    EXPECT_EQ(orb.column, 77);
}

// The Orb may be drawn onto a start cell; the contact comes before its delay runs out.
TEST(SetUpMatch, AnOrbOnAStartCellTouchesThatPlayerInTheFirstPass) {
    MatchFixture match(2, 1, 1);
    orb.row = 69;
    orb.column = 99;
    runPass();
    EXPECT_EQ(players[2].energy, 11);
    EXPECT_EQ(players[1].energy, 12);
    EXPECT_FALSE(orb.row == 69 && orb.column == 99);
}

// A played match leaves damage, gold, speed, the shield and a flying bullet behind.
TEST(SetUpMatch, StartsASecondMatchAfresh) {
    MatchFixture match(2);
    match.place(1, 10, 10);
    match.place(2, 10, 12);
    match.at(10, 11) = TILE_SHIELD;
    players[1].bulletInterval = 2;
    players[1].gold = 9;
    players[2].energy = 1;
    pressKeys({extendedKey(SCAN_RIGHT), "\r"});   // player 1 takes the shield, then fires at player 2
    for (int pass = 0; pass < 10 && matchOverCountdown == 0; ++pass) runPass();
    ASSERT_EQ(winner, 1);
    ASSERT_EQ(players[1].hitDamage, 1);
    while (!runPass()) {}
    ASSERT_EQ(screen.width, 80);
    players[1].bullet.direction = DIR_RIGHT;
    setUpMatch();
    expectStartValues();
}

}  // namespace
}  // namespace zandrovia
