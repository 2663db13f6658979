// SPDX-License-Identifier: GPL-2.0-or-later
#include "game/bullets.h"
#include "game/match_helpers.h"

#include <gtest/gtest.h>

namespace zandrovia {
namespace {

using Music = std::vector<std::string>;

// Player 1's bullet stands in a cell it entered in an earlier pass; the hit test meets
// the code there.
TEST(BulletHitTest, ActsOnEveryTileCode) {
    struct Case {
        int code;
        int cellAfter;
        bool ended;
        Music music;
    };
    const Music none, wall{"o4aa"}, destroy{"o3bagfedc"};
    // clang-format off
    const Case cases[] = {
        {TILE_FLOOR, TILE_FLOOR, false, none},
        {TILE_PLAYER_1, TILE_PLAYER_1, false, none},   // the owner's own cell
        {TILE_PLAYER_2, TILE_FLOOR, true, destroy},    // a hit: the victim is relocated
        {TILE_PLAYER_3, TILE_FLOOR, true, destroy},
        {TILE_PLAYER_4, TILE_FLOOR, true, destroy},
        {TILE_WALL, TILE_WALL, true, wall},
        {TILE_BULLET, TILE_BULLET, false, none},
        {TILE_BRICK, TILE_FLOOR, true, destroy},
        {TILE_WATER, TILE_WATER, false, none},
        {TILE_COIN, TILE_FLOOR, true, destroy},
        {TILE_LIFE, TILE_FLOOR, true, destroy},
        {TILE_BOMB, TILE_FLOOR, true, destroy},
        {TILE_ORB, TILE_ORB, false, none},
        {TILE_MINE, TILE_MINE, false, none},
        {TILE_FULL_E, TILE_FLOOR, true, destroy},
        {TILE_HARD_BRICK, TILE_BRICK, true, wall},
        {TILE_SHIELD, TILE_SHIELD, false, none},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        MatchFixture match(4);
        match.place(1, 10, 10);
        if (c.code >= TILE_PLAYER_1 && c.code <= TILE_PLAYER_4) match.place(c.code, 10, 20);
        else match.at(10, 20) = int16_t(c.code);
        if (c.code == TILE_PLAYER_1) match.place(1, 10, 20);
        players[1].bullet = Bullet{10, 20, DIR_RIGHT, 4, 4};
        moveBullets();
        EXPECT_EQ(match.at(10, 20), c.cellAfter);
        EXPECT_EQ(players[1].bullet.direction != DIR_NONE, !c.ended);
        EXPECT_EQ(match.console.music, c.music);
        if (c.code >= TILE_PLAYER_2 && c.code <= TILE_PLAYER_4) {
            const Player& victim = players[c.code];
            EXPECT_EQ(victim.energy, 10);
            EXPECT_FALSE(victim.row == 10 && victim.column == 20);
            EXPECT_EQ(match.at(victim.row, victim.column), c.code);
        }
        if (c.ended) {  // interval and countdown reloaded from the player's speed
            EXPECT_EQ(players[1].bullet.stepInterval, 4);
            EXPECT_EQ(players[1].bullet.countdown, 4);
        } else {
            EXPECT_EQ(players[1].bullet.countdown, 3);
        }
    }
}

// Player 1 at (10, 10) faces player 2 at (10, 11); the bullet moves in the pass it is
// fired (interval 1, countdown 1) and is tested in the next.
struct FacingPlayers : MatchFixture {
    FacingPlayers() : MatchFixture(2) {
        place(1, 10, 10);
        place(2, 10, 11);
        players[1].facing = DIR_RIGHT;
        players[1].bulletInterval = 1;
        players[1].bullet.stepInterval = 1;
        players[1].bullet.countdown = 1;
    }
};

TEST(BulletTiming, MovesInThePassItWasFiredAndHitsInTheNext) {
    FacingPlayers match;
    pressKeys({"\r"});
    runPass();
    EXPECT_EQ(players[1].bullet.column, 11);
    EXPECT_EQ(players[2].energy, 12);    // entered this pass, tested in the next
    EXPECT_EQ(match.console.music, (Music{"o3l64ab", "p64"}));
    runPass();
    EXPECT_EQ(players[2].energy, 10);
    EXPECT_EQ(players[1].bullet.direction, DIR_NONE);
}

TEST(BulletTiming, APlayerSteppingOutOfTheBulletsCellIsNotHit) {
    FacingPlayers match;
    pressKeys({"\r"});
    runPass();
    pressKeys({"w"});                    // player 2 steps up before the bullets move
    runPass();
    EXPECT_EQ(players[2].energy, 12);
    EXPECT_EQ(players[1].bullet.direction, DIR_RIGHT);
    EXPECT_EQ(players[1].bullet.column, 12);
    EXPECT_EQ(match.at(10, 12), TILE_BULLET);
    EXPECT_EQ(match.at(10, 11), TILE_FLOOR);
}

TEST(BulletTiming, APlayerSteppingIntoTheBulletsCellIsHitInThatPass) {
    FacingPlayers match;
    match.at(10, 11) = TILE_FLOOR;
    match.place(2, 11, 12);
    pressKeys({"\r"});
    runPass();                           // the bullet marks (10, 11)
    ASSERT_EQ(match.at(10, 11), TILE_BULLET);
    players[1].bullet.countdown = 3;     // let it wait there
    pressKeys({"a", "w"});               // player 2 to (11, 11), then up into the bullet
    runPass();
    EXPECT_EQ(players[2].energy, 10);
}

// Passes from the shot to each of the bullet's first three steps.
std::vector<int> stepPasses() {
    std::vector<int> passes;
    pressKeys({"\r"});
    int column = players[1].column;
    for (int pass = 1; passes.size() < 3 && pass < 40; ++pass) {
        runPass();
        if (players[1].bullet.column != column) {
            passes.push_back(pass);
            column = players[1].bullet.column;
        }
    }
    return passes;
}

void endBulletOnAWall() {
    players[1].bullet.column = 1;        // the wall of column 1 ends it in the next pass
    runPass();
    ASSERT_EQ(players[1].bullet.direction, DIR_NONE);
}

TEST(BulletTiming, AFasterIntervalTakesEffectWithTheSecondShotAfterIt) {
    MatchFixture match(2);
    match.place(1, 10, 10);
    players[1].facing = DIR_RIGHT;
    players[1].bulletInterval = 3;       // earned with no bullet in flight
    EXPECT_EQ(stepPasses(), (std::vector<int>{4, 8, 12}));
    endBulletOnAWall();
    EXPECT_EQ(stepPasses(), (std::vector<int>{3, 6, 9}));
    players[1].bulletInterval = 2;       // earned with a bullet in flight
    endBulletOnAWall();
    EXPECT_EQ(stepPasses(), (std::vector<int>{2, 4, 6}));
}

TEST(BulletPath, EntersAnAdjacentWallUnmarkedAndEndsThere) {
    MatchFixture match(2);
    match.place(1, 2, 2);
    players[1].facing = DIR_UP;          // row 1 is the wall
    fireBullet(1);
    for (int pass = 0; pass < 4; ++pass) moveBullets();
    EXPECT_EQ(players[1].bullet.row, 1);
    EXPECT_EQ(match.at(1, 2), TILE_WALL);
    EXPECT_EQ(match.console.music, (Music{"o3l64ab"}));
    moveBullets();
    EXPECT_EQ(players[1].bullet.direction, DIR_NONE);
    EXPECT_EQ(match.console.music, (Music{"o3l64ab", "o4aa"}));
}

TEST(BulletPath, IsHiddenOverWaterAndSharedCellsAndShowsOnFloor) {
    MatchFixture match(2);
    match.place(1, 10, 10);
    match.at(10, 11) = TILE_WATER;
    match.at(10, 12) = TILE_WATER;
    players[1].bullet = Bullet{10, 10, DIR_RIGHT, 1, 1};
    const int expected[][3] = {
        {11, TILE_WATER, TILE_FLOOR}, {12, TILE_WATER, TILE_WATER}, {13, TILE_BULLET, TILE_WATER}};
    for (const auto& step : expected) {
        moveBullets();
        EXPECT_EQ(players[1].bullet.column, step[0]);
        EXPECT_EQ(match.at(10, step[0]), step[1]);
        EXPECT_EQ(match.at(10, step[0] - 1), step[0] == 11 ? TILE_PLAYER_1 : step[2]);
    }
    // Player 2's bullet joins it in (10, 13); the first to leave clears the mark.
    players[2].bullet = Bullet{10, 13, DIR_DOWN, 1, 1};
    players[1].bullet.countdown = 2;
    moveBullets();
    EXPECT_EQ(match.at(10, 13), TILE_FLOOR);   // player 1's bullet there is not shown
    EXPECT_EQ(match.at(11, 13), TILE_BULLET);
    moveBullets();
    EXPECT_EQ(match.at(10, 14), TILE_BULLET);
}

// On a stage without a border the next cell off the Board is a wall; nothing beyond
// rows 0..70 and columns 0..100 is read or written.
TEST(BulletPath, MeetsAWallWhenItLeavesTheBoard) {
    struct Case {
        int row, column, direction;
        int outRow, outColumn;
    };
    // clang-format off
    const Case cases[] = {
        {70, 50, DIR_DOWN, 71, 50}, {50, 100, DIR_RIGHT, 50, 101}, {0, 50, DIR_UP, -1, 50}, {50, 0, DIR_LEFT, 50, -1},
    };
    // clang-format on
    for (const Case& c : cases) {
        MatchFixture match(2);
        fillPlayArea(TILE_FLOOR);
        players[1].bullet = Bullet{int16_t(c.row), int16_t(c.column), int16_t(c.direction), 1, 1};
        moveBullets();
        EXPECT_EQ(players[1].bullet.row, c.outRow);
        EXPECT_EQ(players[1].bullet.column, c.outColumn);
        EXPECT_EQ(match.at(c.row, c.column), TILE_FLOOR);
        moveBullets();
        EXPECT_EQ(players[1].bullet.direction, DIR_NONE);
        EXPECT_EQ(match.console.music, (Music{"o4aa"}));
    }
}

// Two players on one cell: the cell holds the higher number after the stamp. Its
// owner's shot flies on; the other's hits it in the pass it is fired.
TEST(FireBullet, FromASharedCellHitsTheOtherPlayerAtOnce) {
    struct Case {
        const char* fireKey;
        int shooter, victimEnergy;
    };
    const Case cases[] = {{"\r", 1, 10}, {"q", 2, 12}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shooter);
        MatchFixture match(2);
        keyBinding[2][ACTION_FIRE] = "Q";
        players[1].row = players[2].row = 10;
        players[1].column = players[2].column = 10;
        players[c.shooter].facing = DIR_RIGHT;
        pressKeys({c.fireKey});
        runPass();
        EXPECT_EQ(players[2].energy, c.victimEnergy);
        EXPECT_EQ(players[1].energy, 12);
        EXPECT_EQ(players[c.shooter].bullet.direction != DIR_NONE, c.shooter == 2);
    }
}

TEST(FireBullet, StartsFromTheOwnCellOnlyWhenIdle) {
    MatchFixture match(2);
    match.place(1, 10, 10);
    players[1].facing = DIR_DOWN;
    fireBullet(1);
    EXPECT_EQ(players[1].bullet.direction, DIR_DOWN);
    EXPECT_EQ(players[1].bullet.row, 10);
    EXPECT_EQ(match.at(10, 10), TILE_PLAYER_1);
    players[1].facing = DIR_LEFT;
    fireBullet(1);                        // still in flight: lost
    EXPECT_EQ(players[1].bullet.direction, DIR_DOWN);
    EXPECT_EQ(match.console.music, (Music{"o3l64ab"}));
}

}  // namespace
}  // namespace zandrovia
