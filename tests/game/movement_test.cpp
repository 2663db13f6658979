// SPDX-License-Identifier: GPL-2.0-or-later
#include "display/panel.h"
#include "game/input.h"
#include "game/match_helpers.h"
#include "game/movement.h"

#include <gtest/gtest.h>

namespace zandrovia {
namespace {

using Music = std::vector<std::string>;

// Player 1 at (10, 10) with 10 units tries to step right onto (10, 11); player 2 stands
// far away with 12.
TEST(TryMove, ActsOnEveryTileCode) {
    // energy, gold and hitDamage are what player 1 must have after the step, otherEnergy what
    // player 2 must have. A row with 10, 0, 2, 12 and no music therefore says that the tile
    // changes nothing but, at most, player 1's cell.
    struct Case {
        int code;
        bool moves;
        int energy, gold, hitDamage, otherEnergy;
        Music music;
    };
    Music bomb;
    // The bomb logs one pair of cues five times, ten entries in all; the whole log is compared, so
    // both their number and their order count.
    for (int i = 0; i < 5; ++i) bomb.insert(bomb.end(), {"o2bgp64", "o2ecp64"});
    // clang-format off
    const Case cases[] = {
        {TILE_FLOOR, true, 10, 0, 2, 12, {}},
        {TILE_PLAYER_2, true, 10, 0, 2, 12, {}},
        {TILE_WALL, false, 10, 0, 2, 12, {}},
        {TILE_BULLET, true, 10, 0, 2, 12, {}},
        {TILE_BRICK, false, 10, 0, 2, 12, {}},
        {TILE_WATER, false, 10, 0, 2, 12, {}},
        {TILE_COIN, true, 10, 1, 2, 12, {"o3dbb"}},
        {TILE_LIFE, true, 11, 0, 2, 12, {"o3cccco4cccc"}},
        {TILE_BOMB, true, 10, 0, 2, 11, bomb},
        {TILE_ORB, true, 10, 0, 2, 12, {}},
        {TILE_MINE, true, 9, 0, 2, 12, {"o3bagfedc"}},
        {TILE_FULL_E, true, 12, 0, 2, 12, {"o1cccco2cccco3cccco4cccco5cccc"}},
        {TILE_HARD_BRICK, false, 10, 0, 2, 12, {}},
        {TILE_SHIELD, true, 10, 0, 1, 12, {"o4cdefo5cdef"}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        MatchFixture match(2);
        match.place(1, 10, 10);
        // place() moves player 2's record along with its code; the code alone would mark a player
        // on a cell where players[2] is not.
        if (c.code == TILE_PLAYER_2) match.place(2, 10, 11);
        else match.at(10, 11) = int16_t(c.code);
        // Ten units, two short of full, tell the tiles apart: TILE_LIFE leads to 11, TILE_FULL_E
        // to 12 and TILE_MINE to 9.
        players[1].energy = 10;
        // tryMove() takes its step from these two globals and not from arguments, so they have to
        // be set before the call.
        stepRow = 0;
        stepColumn = 1;
        tryMove(1);
        EXPECT_EQ(players[1].column, c.moves ? 11 : 10);
        EXPECT_EQ(match.at(10, 10), c.moves ? TILE_FLOOR : TILE_PLAYER_1);
        EXPECT_EQ(match.at(10, 11), c.moves ? TILE_PLAYER_1 : c.code);
        EXPECT_EQ(players[1].energy, c.energy);
        EXPECT_EQ(players[1].gold, c.gold);
        EXPECT_EQ(players[1].hitDamage, c.hitDamage);
        EXPECT_EQ(players[2].energy, c.otherEnergy);
        EXPECT_EQ(match.console.music, c.music);
        // The position line is rewritten, blocked or not.
        EXPECT_EQ(match.console.text(3, 29, 12), c.moves ? "X=11 Y=10   " : "X=10 Y=10   ");
    }
}

TEST(TryMove, TheTenthCoinMakesTheBulletsFaster) {
    // A smaller interval means faster bullets. With interval 4, a coin on top of 8 gold gives 9,
    // while one on top of 9 gives 0 gold and interval 3. An interval of 1 can fall no further, and
    // there the coin does not even count as gold.
    struct Case {
        int interval, gold;
        int intervalAfter, goldAfter;
        const char* goldRow;
        Music music;
    };
    // clang-format off
    const Case cases[] = {
        {4, 8, 4, 9, "$ 9         ", {"o3dbb"}},
        {4, 9, 3, 0, "$ 0      *  ", {"o3cdefo4cdef"}},
        {2, 9, 1, 0, "$ 0        *", {"o3cdefo4cdef"}},
        {1, 0, 1, 0, "$ 0         ", {}},       // at the highest speed the coin just vanishes
    };
    // clang-format on
    for (const Case& c : cases) {
        MatchFixture match(2);
        // Drawn while the set-up values still hold, so the gold row shows those until tryMove()
        // rewrites it. In the last case nothing is rewritten, which is why no star is expected
        // although the interval is 1; the step from 2 to 1 does end with a star in the last
        // column.
        drawPanel(1);
        match.place(1, 10, 10);
        match.at(11, 10) = TILE_COIN;
        players[1].bulletInterval = int16_t(c.interval);
        players[1].gold = int16_t(c.gold);
        stepRow = 1;
        stepColumn = 0;
        tryMove(1);
        EXPECT_EQ(players[1].bulletInterval, c.intervalAfter);
        EXPECT_EQ(players[1].gold, c.goldAfter);
        EXPECT_EQ(match.console.text(4, 29, 12), c.goldRow);
        EXPECT_EQ(match.console.music, c.music);
        EXPECT_EQ(match.at(11, 10), TILE_PLAYER_1);
    }
}

TEST(TryMove, PickupsWithoutEffectVanishSilently) {
    // The values are both where player 1 starts and where it must end: energy is full at 12, and a
    // shield has nothing left to lower once hitDamage is 1.
    struct Case {
        int code, energy, hitDamage;
    };
    const Case cases[] = {{TILE_LIFE, 12, 2}, {TILE_FULL_E, 12, 2}, {TILE_SHIELD, 12, 1}};
    for (const Case& c : cases) {
        MatchFixture match(2);
        match.place(1, 10, 10);
        match.at(10, 9) = int16_t(c.code);
        players[1].energy = int16_t(c.energy);
        players[1].hitDamage = int16_t(c.hitDamage);
        stepRow = 0;
        stepColumn = -1;
        tryMove(1);
        EXPECT_EQ(match.at(10, 9), TILE_PLAYER_1) << c.code;
        EXPECT_EQ(players[1].energy, c.energy) << c.code;
        EXPECT_EQ(match.console.music, Music{}) << c.code;
    }
}

TEST(DispatchKey, TurnsAPlayerWhoWalksIntoAWall) {
    MatchFixture match(4);
    // Player 1 below the wall of row 1; the up arrow turns it and its shot flies up.
    pressKeys({extendedKey(SCAN_UP), "\r"});
    // One pass takes both keys in the order they were pushed, so the turn is done before the shot
    // takes its direction from it.
    runPass();
    EXPECT_EQ(players[1].row, 2);
    EXPECT_EQ(players[1].facing, DIR_UP);
    EXPECT_EQ(players[1].bullet.direction, DIR_UP);
    // A lower-case letter matches its upper-case binding; H is player 4's left, not player 1's.
    pressKeys({"h", "w"});
    runPass();
    EXPECT_EQ(players[4].column, 98);
    EXPECT_EQ(players[4].facing, DIR_LEFT);
    EXPECT_EQ(players[2].row, 2);           // player 2 is below the wall too
    EXPECT_EQ(players[2].facing, DIR_UP);
    EXPECT_EQ(players[1].column, 2);
}

TEST(DispatchKey, IgnoresTheKeysOfEliminatedPlayers) {
    MatchFixture match(3);
    // Two of the three players are still alive, so this is a match in progress and not one already
    // won.
    players[1].energy = 0;
    pressKeys({extendedKey(SCAN_DOWN), "\r"});
    runPass();
    EXPECT_EQ(players[1].row, 2);
    EXPECT_EQ(players[1].bullet.direction, DIR_NONE);
    // The pass logs p64 by itself, so a log of just that entry shows that neither key added a cue.
    EXPECT_EQ(match.console.music, Music{"p64"});
}

// On a stage without a border, the cell beyond row 0 or column 0 is a wall.
TEST(TryMove, StopsAtTheEdgeOfTheBoard) {
    struct Case {
        int row, column, stepRow, stepColumn;
    };
    // Rows run from 0 to 70 and columns from 0 to 100, and each case steps off one side: from (70,
    // 50) the target would be row 71, from (50, 0) column -1.
    const Case cases[] = {{0, 50, -1, 0}, {50, 0, 0, -1}, {70, 50, 1, 0}, {50, 100, 0, 1}};
    for (const Case& c : cases) {
        MatchFixture match(2);
        // This also wipes the players' codes and the border of the closed stage, so player 1 has
        // to be placed afterwards.
        fillPlayArea(TILE_FLOOR);
        match.place(1, c.row, c.column);
        stepRow = int16_t(c.stepRow);
        stepColumn = int16_t(c.stepColumn);
        tryMove(1);
        EXPECT_EQ(players[1].row, c.row);
        EXPECT_EQ(players[1].column, c.column);
    }
}

}  // namespace
}  // namespace zandrovia
