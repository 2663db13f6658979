// SPDX-License-Identifier: GPL-2.0-or-later
#include "game/match_helpers.h"
#include "game/orb.h"

#include <gtest/gtest.h>

namespace zandrovia {
namespace {

using Music = std::vector<std::string>;

// A player's code is its number, so a code that passes this test can also index players[].
bool isPlayer(int code) { return code >= TILE_PLAYER_1 && code <= TILE_PLAYER_4; }

// The Orb at (20, 20), heading down, ready to step; the code in its own cell.
TEST(OrbStep, ActsOnTheCodeInItsOwnCell) {
    // STEPS moves the Orb one cell down, CONTACT costs the player in the cell one unit and makes
    // the Orb jump, and HELD leaves it where it is.
    enum Outcome { STEPS, CONTACT, HELD };
    struct Case {
        int code;
        Outcome outcome;
    };
    // clang-format off
    const Case cases[] = {
        {TILE_FLOOR, STEPS}, {TILE_PLAYER_1, CONTACT}, {TILE_PLAYER_2, CONTACT}, {TILE_PLAYER_3, CONTACT},
        {TILE_PLAYER_4, CONTACT}, {TILE_WALL, HELD}, {TILE_BULLET, STEPS}, {TILE_BRICK, HELD}, {TILE_WATER, HELD},
        {TILE_COIN, HELD}, {TILE_LIFE, HELD}, {TILE_BOMB, HELD}, {TILE_ORB, STEPS}, {TILE_MINE, STEPS},
        {TILE_FULL_E, HELD}, {TILE_HARD_BRICK, STEPS}, {TILE_SHIELD, HELD},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        MatchFixture match(4, 1, 1);
        // Set after the fixture, whose set-up puts the Orb on a random cell. The fields are
        // direction, delay, row and column; a delay of 0 means ready to step.
        orb = Orb{DIR_DOWN, 0, 20, 20};
        if (isPlayer(c.code)) match.place(c.code, 20, 20);
        else match.at(20, 20) = int16_t(c.code);
        orbStep();
        switch (c.outcome) {
            case STEPS:
                EXPECT_EQ(orb.row, 21);
                EXPECT_EQ(match.at(21, 20), TILE_ORB);
                // The Orb clears its own mark when it leaves, but a mine, bullet or hard brick it
                // passed over stays on the Board.
                EXPECT_EQ(match.at(20, 20), c.code == TILE_ORB ? TILE_FLOOR : c.code);
                EXPECT_EQ(orb.delay, 2);
                EXPECT_EQ(match.console.music, Music{});
                break;
            case CONTACT:
                EXPECT_EQ(players[c.code].energy, 11);
                EXPECT_FALSE(orb.row == 20 && orb.column == 20);     // jumped away, not written
                EXPECT_EQ(match.at(orb.row, orb.column), TILE_FLOOR);
                EXPECT_EQ(match.at(20, 20), c.code);
                EXPECT_EQ(orb.delay, 0);
                EXPECT_EQ(match.console.music, Music{"o3bagfedc"});
                break;
            case HELD:
                EXPECT_EQ(orb.row, 20);
                EXPECT_EQ(orb.direction, DIR_DOWN);
                // The delay is not set back to 2 as after a step, so a held Orb moves on as soon
                // as its cell lets it.
                EXPECT_EQ(orb.delay, 0);
                EXPECT_EQ(match.at(20, 20), c.code);
                break;
        }
    }
}

// The Orb at (20, 20) on floor, heading down; the code in the cell ahead.
TEST(OrbStep, ActsOnTheCodeAhead) {
    for (int code = TILE_FLOOR; code <= TILE_SHIELD; ++code) {
        SCOPED_TRACE(code);
        MatchFixture match(4, 1, 1);
        orb = Orb{DIR_DOWN, 0, 20, 20};
        if (isPlayer(code)) match.place(code, 21, 20);
        else match.at(21, 20) = int16_t(code);
        orbStep();
        // These are the same codes that do not hold the Orb in its own cell, so its own steps do
        // not take it onto a tile where it would be stuck.
        const bool enters = code == TILE_FLOOR || isPlayer(code) || code == TILE_BULLET || code == TILE_ORB ||
                            code == TILE_MINE || code == TILE_HARD_BRICK;
        // Turning away from an obstacle costs the same wait as a step.
        EXPECT_EQ(orb.delay, 2);
        if (enters) {
            EXPECT_EQ(orb.row, 21);
            EXPECT_EQ(orb.direction, DIR_DOWN);
            // The mark is written on floor alone. A player's code has to survive, since the next
            // step finds the contact by reading it.
            EXPECT_EQ(match.at(21, 20), code == TILE_FLOOR ? TILE_ORB : code);
            if (isPlayer(code)) {
                EXPECT_EQ(players[code].energy, 12);   // contact only at the next step
            }
        } else {
            EXPECT_EQ(orb.row, 20);
            // The new direction is drawn at random, so the test can ask just for one of the other
            // three.
            EXPECT_NE(orb.direction, DIR_DOWN);
            EXPECT_GE(orb.direction, DIR_UP);
            EXPECT_LE(orb.direction, DIR_LEFT);
            EXPECT_EQ(match.at(21, 20), code);
        }
    }
}

TEST(OrbTiming, FirstStepsAtTheEndOfTheSecondPassAndTouchesAtTheNextStep) {
    MatchFixture match(2, 1, 1);
    // Direction and delay are kept from set-up because their timing is under test; the cells below
    // rely on the Orb heading down. A pass lowers the delay before the step: 2 to 1 in the first
    // pass, then 1 to 0 and a step, which sets it to 2 again.
    ASSERT_EQ(orb.direction, DIR_DOWN);
    orb.row = 30;
    orb.column = 30;
    match.place(2, 32, 30);
    runPass();
    EXPECT_EQ(orb.row, 30);
    // The Orb was put here by hand and has no mark until a step writes one.
    EXPECT_EQ(match.at(30, 30), TILE_FLOOR);
    runPass();
    EXPECT_EQ(orb.row, 31);
    EXPECT_EQ(match.at(31, 30), TILE_ORB);
    runPass();
    runPass();                                // steps onto player 2
    EXPECT_EQ(orb.row, 32);
    EXPECT_EQ(players[2].energy, 12);
    // The delay is at 1 in this pass, so a contact does not wait for it as a step does.
    runPass();                                // the next orbStep finds player 2 there
    EXPECT_EQ(players[2].energy, 11);
    EXPECT_EQ(countCue(match.console.music, "o3bagfedc"), 1);
}

// Player 2 steps up onto the Orb's mark; a second key in the same pass takes it off
// again before the Orb's step.
TEST(OrbTiming, APlayerWhoWalksOntoTheOrbIsTouchedInThatPass) {
    struct Case {
        std::vector<std::string> keys;
        int energy;
    };
    const Case cases[] = {{{"w"}, 11}, {{"w", "w"}, 12}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys.size());
        MatchFixture match(2, 1, 1);
        orb = Orb{DIR_DOWN, 2, 30, 30};
        match.at(30, 30) = TILE_ORB;
        match.place(2, 31, 30);
        for (const std::string& key : c.keys) pushKey(key);
        runPass();
        EXPECT_EQ(players[2].energy, c.energy);
        EXPECT_EQ(countCue(match.console.music, "o3bagfedc"), c.energy == 11 ? 1 : 0);
    }
}

// Held up on a coin for longer than a 16-bit counter could count down.
TEST(OrbTiming, AnOrbHeldUpForAWholeMatchStepsOnceFree) {
    MatchFixture match(2, 1, 1);
    orb = Orb{DIR_DOWN, 2, 30, 30};
    match.at(30, 30) = TILE_COIN;
    // The timer loses 1 a pass and drops an item when it runs out, so this value allows a single
    // drop during the 33000 passes.
    itemSpawnTimer = 32767;
    for (int pass = 0; pass < 33000; ++pass) runPass();
    EXPECT_EQ(orb.row, 30);
    // Counting on without a limit would give 2 - 33000 = -32998, below the 16-bit minimum of
    // -32768; the delay stops at its lowest value instead.
    EXPECT_EQ(orb.delay, ORB_DELAY_LOWEST);
    match.at(30, 30) = TILE_FLOOR;
    runPass();
    EXPECT_EQ(orb.row, 31);
    // Back at 2 after one step: the long wait is not made up for with a run of steps.
    EXPECT_EQ(orb.delay, 2);
}

TEST(OrbStep, StaysAfterAContactWhenNoFloorIsLeft) {
    MatchFixture match(2, 1, 1);
    // Row 0 and column 0 stay floor, but the jump draws from rows 1 to 70 and columns 1 to 100 and
    // cannot land there. Player 2 is placed afterwards because the fill overwrites its code.
    fillPlayArea(TILE_WALL);
    match.place(2, 20, 20);
    orb = Orb{DIR_DOWN, 0, 20, 20};
    orbStep();
    EXPECT_EQ(players[2].energy, 11);
    EXPECT_EQ(orb.row, 20);
    EXPECT_EQ(orb.column, 20);
}

TEST(OrbStep, TheLastUnitDeclaresTheWinnerAndTheContactSoundFollows) {
    MatchFixture match(2, 1, 1);
    match.place(2, 20, 20);
    players[2].energy = 1;
    orb = Orb{DIR_DOWN, 0, 20, 20};
    orbStep();
    EXPECT_EQ(winner, 1);
    // The contact ends the match, so the Orb is stopped rather than sent to a new cell, and the
    // loser's code is taken off the Board.
    EXPECT_EQ(orb.direction, DIR_NONE);
    EXPECT_EQ(match.at(20, 20), TILE_FLOOR);
    // The order shows that the energy is taken, and the winner declared, before the contact logs
    // its own cue.
    EXPECT_EQ(match.console.music, (Music{"o4eeebbbeeebbbeeebbb", "o3bagfedc"}));
}

}  // namespace
}  // namespace zandrovia
