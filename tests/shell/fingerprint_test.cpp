// SPDX-License-Identifier: GPL-2.0-or-later
// The game's part of the fingerprint moves with every record it covers; the settings
// text names the run settings of play.
#include "computers/computer.h"
#include "keys/bindings.h"
#include "match/state.h"
#include "match/state_walk.h"
#include "shell/fingerprint.h"

#include <gtest/gtest.h>

namespace zandrovia {
namespace {

// Each test starts from the state at program start and leaves it so.
struct FreshState {
    FreshState() { resetRunState(); }
    ~FreshState() { resetRunState(); }
};

TEST(GameFingerprint, MovesWithEveryPartOfTheGameState) {
    FreshState fresh;
    setDefaultBindings();
    const struct {
        const char* what;
        void (*change)();
    // clang-format off
    } CHANGES[] = {
        {"the language", [] { language = int16_t(language == 1 ? 2 : 1); }},
        {"the Orb option", [] { orbOption = int16_t(1 - orbOption); }},
        {"the selected stage", [] { ++selectedStage; }},
        {"a Board cell", [] { board[70][100] = int16_t(board[70][100] == TILE_WALL ? TILE_FLOOR : TILE_WALL); }},
        {"player 4's energy", [] { --players[4].energy; }},
        {"player 2's bullet", [] { ++players[2].bullet.countdown; }},
        {"the Orb", [] { ++orb.delay; }},
        {"the item timer", [] { --itemSpawnTimer; }},
        {"the winner", [] { winner = int16_t(winner == 3 ? 1 : 3); }},
        {"a key binding", [] { keyBinding[3][ACTION_FIRE] = std::string(1, 'Q'); }},
        {"a computer's level", [] { computerLevel[2] = int16_t(computerLevel[2] == LEVEL_HARD ? LEVEL_EASY : LEVEL_HARD); }},
        {"the computers' random sequence", [] { seedComputers(computerRandomState() & 0xffff); }},
        {"the key of the poll", [] { keyPressed += "X"; }},
    };
    // clang-format on
    uint64_t before = gameFingerprint(1);
    for (const auto& change : CHANGES) {
        change.change();
        uint64_t after = gameFingerprint(1);
        EXPECT_NE(after, before) << change.what;
        before = after;
    }
    EXPECT_NE(gameFingerprint(2), gameFingerprint(1)) << "the hash it is given counts";
}

// Each row of the shared state's list moves the fingerprint where the list says it is
// folded, and only there.
TEST(GameFingerprint, FollowsTheSharedStateList) {
    FreshState fresh;
    for (const StatePart& part : stateParts()) {
        const uint64_t before = gameFingerprint(1);
        part.change();
        if (part.folded) EXPECT_NE(gameFingerprint(1), before) << part.what;
        else EXPECT_EQ(gameFingerprint(1), before) << part.what << " is left out";
        resetRunState();
    }
}

TEST(GameFingerprint, SettingsOfPlay) {
    FreshState fresh;
    language = 2;
    orbOption = 0;
    fullEOption = 1;
    computerLevel[3] = LEVEL_HARD;
    EXPECT_EQ(playSettings(), "language 2 orb 0 full-e 1 computer 0,0,3,0 level 2");
}

}  // namespace
}  // namespace zandrovia
