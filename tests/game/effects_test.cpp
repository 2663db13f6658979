// SPDX-License-Identifier: GPL-2.0-or-later
#include "game/bullets.h"
#include "game/input.h"
#include "game/items.h"
#include "game/match_helpers.h"
#include "game/movement.h"
#include "game/orb.h"

#include <gtest/gtest.h>

#include <functional>

namespace zandrovia {
namespace {

using Music = std::vector<std::string>;

// Only the tile code is written here. For a player's tile the caller must first move that player's
// row and column to (10, 20), so that the board and the player agree.
void bulletInto(int code) {
    board[10][20] = int16_t(code);
    players[1].bullet = Bullet{10, 20, DIR_RIGHT, 4, 4};
    moveBullets();
}

// The tile is put to the right of (10, 10), so player 1 must already stand there. The event loop
// places the player before it calls act.
void stepOnto(int code) {
    board[10][11] = int16_t(code);
    stepRow = 0;
    stepColumn = 1;
    tryMove(1);
}

// Every event of a match that makes a sound, with what it plays while the match is
// undecided and once a winner is known.
TEST(EffectsOn, SilencesExactlyTheEffectCues) {
    Music bomb;
    for (int i = 0; i < 5; ++i) bomb.insert(bomb.end(), {"o2bgp64", "o2ecp64"});
    struct Event {
        const char* name;
        // The action runs only after the fixture is built. The lambdas capture nothing because
        // they work on the shared match state.
        std::function<void()> act;
        Music on, off;
    };
    // clang-format off
    const Event events[] = {
        {"shot", [] { fireBullet(1); }, {"o3l64ab"}, {}},
        {"wall", [] { bulletInto(TILE_WALL); }, {"o4aa"}, {}},
        {"hard brick", [] { bulletInto(TILE_HARD_BRICK); }, {"o4aa"}, {}},
        {"brick", [] { bulletInto(TILE_BRICK); }, {"o3bagfedc"}, {}},
        {"item shot", [] { bulletInto(TILE_LIFE); }, {"o3bagfedc"}, {}},
        {"player hit", [] {
             players[2].row = 10;
             players[2].column = 20;
             bulletInto(TILE_PLAYER_2);
         }, {"o3bagfedc"}, {"o3bagfedc"}},
        {"coin", [] { stepOnto(TILE_COIN); }, {"o3dbb"}, {}},
        {"tenth coin", [] {
             // Nine coins beforehand make this one the tenth, which plays its own cue in place of
             // the usual coin sound.
             players[1].gold = 9;
             stepOnto(TILE_COIN);
         }, {"o3cdefo4cdef"}, {}},
        {"life", [] { stepOnto(TILE_LIFE); }, {"o3cccco4cccc"}, {}},
        {"bomb", [] { stepOnto(TILE_BOMB); }, bomb, {}},
        {"mine", [] { stepOnto(TILE_MINE); }, {"o3bagfedc"}, {}},
        {"Full-E", [] { stepOnto(TILE_FULL_E); }, {"o1cccco2cccco3cccco4cccco5cccc"}, {}},
        {"shield", [] { stepOnto(TILE_SHIELD); }, {"o4cdefo5cdef"}, {}},
        {"item alarm", [] {
             // With 1 left on the timer, the next tick places an item and sounds the alarm.
             itemSpawnTimer = 1;
             tickItemSpawner();
         }, {"o4bbbbbbbbccccccccbbbbbbbbcccccccc"}, {}},
        {"Orb contact", [] {
             // The Orb is put on player 1's own cell at (10, 10), so a single step makes contact.
             orb = Orb{DIR_DOWN, 0, 10, 10};
             orbStep();
         }, {"o3bagfedc"}, {"o3bagfedc"}},
        {"pass rest", [] { runPass(); }, {"p64"}, {"p64"}},
    };
    // clang-format on
    for (const Event& event : events) {
        for (int on : {1, 0}) {
            SCOPED_TRACE(std::string(event.name) + (on ? " with effects" : " without effects"));
            // Each run needs a new fixture, because the events change energy, gold and tiles that
            // the next run would otherwise inherit.
            MatchFixture match(2);
            match.place(1, 10, 10);
            // Five units survive the mine, so no elimination adds the winner's tune to the
            // compared log.
            players[1].energy = 5;
            effectsOn = int16_t(on);
            event.act();
            EXPECT_EQ(match.console.music, on ? event.on : event.off);
            // The name is turned into a std::string because == on two char pointers would compare
            // addresses, not text.
            const std::string name = event.name;
            if (name == "mine") {
                EXPECT_EQ(players[1].energy, on ? 4 : 5);   // harmless once a winner is known
            }
            if (name == "bomb") {
                EXPECT_EQ(players[2].energy, 11);           // the bomb acts silently
            }
        }
    }
}

}  // namespace
}  // namespace zandrovia
