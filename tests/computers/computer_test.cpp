// SPDX-License-Identifier: GPL-2.0-or-later
// Computer players: they act only through the key dispatch, leave the game's random
// sequence alone, replay exactly from a seed, and play: shoot, dodge, find their way
// around water, through bricks and past mines, and keep out of the Orb's way.
#include "computers/computer.h"
#include "game/input.h"
#include "game/match_helpers.h"
#include "stages/stage_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace zandrovia {
namespace {

// A match of keyboard players on a closed stage; the players named become computers.
// Everything goes back to keyboard players at the end, as the other tests expect.
struct ComputerMatch : MatchFixture {
    explicit ComputerMatch(std::initializer_list<std::pair<int, int>> computers, int count = 2, int orbOn = 0)
        : MatchFixture(count, 1, orbOn) {
        for (auto [p, level] : computers) computerLevel[p] = int16_t(level);
        seedComputers(1);
        resetComputers();
    }
    ~ComputerMatch() {
        for (int16_t& level : computerLevel) level = LEVEL_KEYBOARD;
    }
    // Player 2 walled in far away: no shot reaches it and it reaches nobody.
    void boxInPlayer2() {
        place(2, 60, 90);
        for (int r = 59; r <= 61; ++r)
            for (int c = 89; c <= 91; ++c)
                if (r != 60 || c != 90) at(r, c) = TILE_WALL;
    }
    void runPasses(int n) {
        for (int i = 0; i < n; ++i) runPass();
    }
};

std::string bundledStage(int n) {
    std::ifstream in(std::string(ZANDROVIA_SOURCE_DIR) + "/data/KORVAX.MAP", std::ios::binary);
    return stagesOf(std::string(std::istreambuf_iterator<char>(in), {})).at(std::size_t(n - 1));
}

TEST(ComputerPlayers, KeysBoundToAComputerDoNothingWhileTheKeyboardPlayerMoves) {
    auto play = [](bool pressComputerKeys) {
        ComputerMatch match({{2, LEVEL_HARD}});
        match.place(1, 10, 10);
        match.place(2, 10, 40);
        for (int pass = 0; pass < 60; ++pass) {
            if (pass < 5) pushKey(keyBinding[1][ACTION_DOWN]);
            if (pressComputerKeys) pushKey(keyBinding[2][1 + pass % ACTIONS]);
            runPass();
        }
        return screenDump() + std::to_string(players[2].row) + "," + std::to_string(players[2].column);
    };
    const std::string withKeys = play(true);
    EXPECT_EQ(withKeys, play(false));
    EXPECT_EQ(players[1].row, 15);  // the keyboard player walked its five steps
}

TEST(ComputerPlayers, EscStillOpensTheExitPromptWhenOnlyComputersPlay) {
    ComputerMatch match({{1, LEVEL_HARD}, {2, LEVEL_EASY}});
    runPass();
    pressKeys({escKey(), "y"});
    EXPECT_TRUE(runPass());
    EXPECT_EQ(screen.width, 80);
}

TEST(ComputerPlayers, DrawNothingFromTheGamesRandomSequence) {
    ComputerMatch match({{1, LEVEL_HARD}, {2, LEVEL_EASY}, {3, LEVEL_RANDOM_KEYS}, {4, LEVEL_NORMAL}}, 4);
    match.at(30, 40) = TILE_COIN;
    match.at(20, 20) = TILE_BRICK;
    seedRandom(5);
    const double first = random();
    seedRandom(5);
    for (int i = 0; i < 3000; ++i) {
        stampPlayers();
        keyPressed.clear();
        for (int p = 1; p <= 4; ++p) dispatchKey(p);
    }
    EXPECT_EQ(random(), first);
}

TEST(ComputerPlayers, TheSameSeedPlaysTheSameMatch) {
    const std::string stage = bundledStage(2);
    auto play = [&](double seed) {
        ComputerMatch match({{1, LEVEL_HARD}, {2, LEVEL_NORMAL}, {3, LEVEL_EASY}, {4, LEVEL_HARD}}, 4, 1);
        decodeStage(stage, 1);
        seedRandom(3);
        setUpMatch();
        seedComputers(seed);
        match.runPasses(2500);
        return screenDump();
    };
    const std::string once = play(8);
    EXPECT_EQ(once, play(8));
    EXPECT_NE(once, play(9));  // their own sequence decides
}

// A keyboard player in line four cells away, over water in one of the cases: every
// level turns and hits it.
TEST(ComputerPlayers, ShootAnOpponentInLineOfFireAlsoOverWater) {
    for (int level : {LEVEL_EASY, LEVEL_NORMAL, LEVEL_HARD}) {
        for (bool water : {false, true}) {
            ComputerMatch match({{1, level}});
            match.place(1, 10, 10);
            match.place(2, 10, 14);
            if (water) match.at(10, 12) = match.at(10, 13) = TILE_WATER;
            int pass = 0;
            while (players[2].energy == MAX_ENERGY && pass < 200) {
                runPass();
                ++pass;
            }
            EXPECT_EQ(players[2].energy, MAX_ENERGY - 2) << "level " << level << (water ? " over water" : "");
        }
    }
}

// Player 2 shoots along row 10 at the computer, from further than the computer shoots.
// Hard notices nearly every bullet and steps aside; easy notices few.
TEST(ComputerPlayers, StepOutOfTheLineOfABulletInFlightHardMoreOftenThanEasy) {
    auto dodges = [](int level) {
        int dodged = 0;
        for (int seed = 1; seed <= 10; ++seed) {
            ComputerMatch match({{1, level}});
            seedComputers(seed);
            match.place(1, 10, 10);
            match.place(2, 10, 45);
            players[2].facing = DIR_LEFT;
            pushKey(keyBinding[2][ACTION_FIRE]);
            runPass();
            EXPECT_NE(players[2].bullet.direction, DIR_NONE);
            for (int pass = 0; pass < 200 && players[2].bullet.direction != DIR_NONE; ++pass) runPass();
            dodged += players[1].energy == MAX_ENERGY;
        }
        return dodged;
    };
    const int hard = dodges(LEVEL_HARD), easy = dodges(LEVEL_EASY);
    EXPECT_GE(hard, 9);
    EXPECT_LT(easy, hard);
}

// The only target is a coin on the far side of a barrier; how far the way goes.
TEST(ComputerPlayers, FindTheirWayToACoinAroundWaterThroughBricksAndPastMines) {
    struct Case {
        const char* name;
        int16_t barrier;            // the tile of column 20, rows 2 to foot - 1, between the computer and the coin
        int foot;                   // the row below the barrier: open floor, or -foot a wall
        int within;                 // passes it may take
    };
    // clang-format off
    const Case cases[] = {
        {"around water", TILE_WATER, 50, 600},
        {"through a brick", TILE_BRICK, -50, 200},
        {"through a hard brick", TILE_HARD_BRICK, -50, 300},
        {"around mines", TILE_MINE, 25, 600},
    };
    // clang-format on
    for (const Case& c : cases) {
        ComputerMatch match({{1, LEVEL_HARD}});
        match.boxInPlayer2();
        match.place(1, 10, 10);
        const int foot = std::abs(c.foot);
        for (int r = 2; r < foot; ++r) match.at(r, 20) = c.barrier;
        match.at(foot, 20) = c.foot < 0 ? TILE_WALL : TILE_FLOOR;
        for (int column = 2; column < 99; ++column)
            match.at(foot + 1, column) = TILE_WALL;  // the way round is by the foot only
        match.at(10, 30) = TILE_COIN;
        int pass = 0;
        while (players[1].gold == 0 && pass < c.within) {
            runPass();
            ++pass;
        }
        EXPECT_EQ(players[1].gold, 1) << c.name;
        EXPECT_EQ(players[1].energy, MAX_ENERGY) << c.name;
    }
}

// A computer walks to a coin along row 30 while the Orb comes the other way along it.
TEST(ComputerPlayers, KeepOutOfTheOrbsWay) {
    for (int level : {LEVEL_NORMAL, LEVEL_HARD}) {
        ComputerMatch match({{1, level}}, 2, 1);
        match.boxInPlayer2();
        match.place(1, 30, 10);
        match.at(30, 70) = TILE_COIN;
        orb = Orb{DIR_LEFT, 2, 30, 40};
        int pass = 0;
        while (players[1].gold == 0 && pass < 400) {
            runPass();
            ++pass;
        }
        EXPECT_EQ(players[1].gold, 1) << "level " << level;
        EXPECT_EQ(players[1].energy, MAX_ENERGY) << "level " << level;
    }
}

}  // namespace
}  // namespace zandrovia
