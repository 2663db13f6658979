// The game's part of the fingerprint moves with every record it covers; the settings
// text names the run settings of play.
#include "keys/bindings.h"
#include "match/world.h"
#include "shell/fingerprint.h"

#include <gtest/gtest.h>

#include <cstring>

namespace zandrovia {
namespace {

// What the tests below change, put back as it was.
struct SavedWorld {
    int16_t run[5] = {language, orbOption, fullEOption, selectedStage, itemSpawnTimer};
    int16_t savedWinner = winner;
    Player savedPlayers[MAX_PLAYERS + 1];
    Orb savedOrb = orb;
    int16_t corner = board[70][100];
    SavedWorld() { std::memcpy(savedPlayers, players, sizeof players); }
    ~SavedWorld() {
        language = run[0], orbOption = run[1], fullEOption = run[2], selectedStage = run[3], itemSpawnTimer = run[4];
        winner = savedWinner;
        std::memcpy(players, savedPlayers, sizeof players);
        orb = savedOrb;
        board[70][100] = corner;
        setDefaultBindings();
    }
};

TEST(GameFingerprint, MovesWithEveryPartOfTheGameState) {
    SavedWorld saved;
    setDefaultBindings();
    const struct {
        const char* what;
        void (*change)();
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
        {"a key binding", [] { keyBinding[3][ACTION_FIRE] = "Q"; }},
    };
    uint64_t before = gameFingerprint(1);
    for (const auto& change : CHANGES) {
        change.change();
        uint64_t after = gameFingerprint(1);
        EXPECT_NE(after, before) << change.what;
        before = after;
    }
    EXPECT_NE(gameFingerprint(2), gameFingerprint(1)) << "the hash it is given counts";
}

TEST(GameFingerprint, SettingsOfPlay) {
    SavedWorld saved;
    language = 2;
    orbOption = 0;
    fullEOption = 1;
    EXPECT_EQ(playSettings(), "language 2 orb 0 full-e 1");
}

}  // namespace
}  // namespace zandrovia
