// SPDX-License-Identifier: GPL-2.0-or-later
// Which random numbers each rule of a match draws, and in what order: with the same
// seed a recorded key stream must replay a match exactly. On a play area of floor the
// first try of every random cell succeeds, so each draw can be read off the sequence.
#include "game/bullets.h"
#include "game/items.h"
#include "game/match_helpers.h"
#include "game/orb.h"

#include <gtest/gtest.h>

#include <functional>

namespace zandrovia {
namespace {

constexpr double SEED = 42;

std::vector<double> drawsOf(double seed, int count) {
    seedRandom(seed);
    std::vector<double> draws;
    for (int i = 0; i < count; ++i) draws.push_back(random());
    return draws;
}

int whole(double draw, int n) { return 1 + int(draw * n); }

TEST(RandomDraws, EachRuleDrawsInItsOrderAndRange) {
    struct Case {
        const char* name;
        std::function<void()> act;                          // runs right after seeding
        std::function<void(const std::vector<double>&)> check;
    };
    // clang-format off
    const Case cases[] = {
        {"set-up places the Orb on rows 1..70, columns 1..100",
         [] { setUpMatch(); },
         [](const std::vector<double>& r) {
             EXPECT_EQ(orb.row, whole(r[0], 70));
             EXPECT_EQ(orb.column, whole(r[1], 100));
         }},
        {"a hit victim lands on rows 1..69, columns 1..99",
         [] {
             players[1].bullet = Bullet{10, 20, DIR_RIGHT, 4, 4};
             moveBullets();
         },
         [](const std::vector<double>& r) {
             EXPECT_EQ(players[2].row, whole(r[0], 69));
             EXPECT_EQ(players[2].column, whole(r[1], 99));
         }},
        {"the Orb jumps to rows 1..70, columns 1..100 after a contact",
         [] {
             orb = Orb{DIR_DOWN, 0, 10, 20};
             orbStep();
         },
         [](const std::vector<double>& r) {
             EXPECT_EQ(orb.row, whole(r[0], 70));
             EXPECT_EQ(orb.column, whole(r[1], 100));
         }},
        {"the spawner draws the timer, then the cell, then the kind",
         [] {
             itemSpawnTimer = 1;
             tickItemSpawner();
         },
         [](const std::vector<double>& r) {
             EXPECT_EQ(itemSpawnTimer, 6500 + int(r[0] * 5000));
             EXPECT_EQ(cellAt(whole(r[1], 70), whole(r[2], 100)), randomItemTile(whole(r[3], 6)));
         }},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MatchFixture match(2, 1, 1);
        fillPlayArea(TILE_FLOOR);
        match.place(2, 10, 20);
        const std::vector<double> draws = drawsOf(SEED, 4);
        seedRandom(SEED);
        c.act();
        c.check(draws);
    }
}

// The turn draws 1..4 until the draw differs from the heading the Orb had.
TEST(RandomDraws, TheOrbTurnsToTheFirstDrawnDirectionThatDiffers) {
    for (int heading = DIR_UP; heading <= DIR_LEFT; ++heading) {
        SCOPED_TRACE(heading);
        for (double seed = 1; seed <= 6; ++seed) {
            MatchFixture match(2, 1, 1);
            const Step step = directionStep(heading);
            match.at(20 + step.row, 20 + step.column) = TILE_WALL;
            orb = Orb{int16_t(heading), 0, 20, 20};
            int expected = heading;
            for (double draw : drawsOf(seed, 40)) {
                expected = whole(draw, 4);
                if (expected != heading) break;
            }
            seedRandom(seed);
            orbStep();
            EXPECT_EQ(orb.direction, expected) << "seed " << seed;
        }
    }
}

}  // namespace
}  // namespace zandrovia
