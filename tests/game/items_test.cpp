// SPDX-License-Identifier: GPL-2.0-or-later
#include "game/items.h"
#include "game/match_helpers.h"

#include <gtest/gtest.h>

namespace zandrovia {
namespace {

using Music = std::vector<std::string>;
const char* const ALARM = "o4bbbbbbbbccccccccbbbbbbbbcccccccc";

TEST(RandomItemTile, FollowsTheKindAndTheFullEOption) {
    const int withFullE[] = {TILE_COIN, TILE_LIFE, TILE_BOMB, TILE_FULL_E, TILE_SHIELD, TILE_COIN};
    const int withoutFullE[] = {TILE_COIN, TILE_LIFE, TILE_BOMB, TILE_COIN, TILE_SHIELD, TILE_COIN};
    for (int kind = 1; kind <= 6; ++kind) {
        fullEOption = 1;
        // Kinds start at 1 and the arrays at 0. Only kind 4 depends on the option: it gives Full-E
        // when that is on and a coin when it is off.
        EXPECT_EQ(randomItemTile(kind), withFullE[kind - 1]) << kind;
        fullEOption = 0;
        EXPECT_EQ(randomItemTile(kind), withoutFullE[kind - 1]) << kind;
    }
    // No fixture is used here, so the shared option is set back by hand for the tests that follow.
    fullEOption = 1;
}

// Cells of the play area that are not floor, not walls.
int itemCells() {
    int count = 0;
    // Player tiles would count too, so a result of 0 before the first item relies on the fixture
    // not having written the players to the board.
    for (int r = 2; r < BOARD_ROWS; ++r)
        for (int c = 2; c < BOARD_COLUMNS; ++c) count += board[r][c] != TILE_FLOOR;
    return count;
}

TEST(TickItemSpawner, PlacesTheFirstItemInPass8500AndBlanksTheNotice99PassesLater) {
    MatchFixture match(2);
    // This makes 8499 ticks; the single call below is the 8500th. The notice timer stays at 150
    // throughout, as it does not run before a notice is shown.
    for (int pass = 1; pass < 8500; ++pass) tickItemSpawner();
    EXPECT_EQ(itemCells(), 0);
    EXPECT_EQ(itemNoticeTimer, 150);
    tickItemSpawner();
    EXPECT_EQ(itemCells(), 1);
    EXPECT_GE(itemSpawnTimer, 6500);
    EXPECT_LT(itemSpawnTimer, 11500);
    EXPECT_EQ(match.console.text(22, 29, 7), "ITEM AT");
    EXPECT_EQ(match.console.music, Music{ALARM});
    // After 98 ticks the notice is still there, and the 99th blanks it.
    for (int pass = 1; pass < 99; ++pass) tickItemSpawner();
    EXPECT_EQ(match.console.text(22, 29, 7), "ITEM AT");
    tickItemSpawner();
    EXPECT_EQ(match.console.text(22, 29, 7), "       ");
    EXPECT_EQ(itemNoticeTimer, 100);
}

TEST(TickItemSpawner, PlacesItemsSilentlyOnceAWinnerIsKnown) {
    MatchFixture match(2);
    effectsOn = 0;
    itemSpawnTimer = 1;
    tickItemSpawner();
    EXPECT_EQ(itemCells(), 1);
    EXPECT_EQ(match.console.text(22, 29, 7), "ITEM AT");
    EXPECT_EQ(match.console.music, Music{});
}

TEST(TickItemSpawner, PlacesNothingWithoutFloor) {
    MatchFixture match(2);
    fillPlayArea(TILE_WALL);
    itemSpawnTimer = 1;
    tickItemSpawner();
    // A failed attempt still reloads the spawn timer, so the next one waits a full interval. The
    // untouched 150 shows that no notice was started.
    EXPECT_GE(itemSpawnTimer, 6500);
    EXPECT_EQ(itemNoticeTimer, 150);
    EXPECT_EQ(match.console.music, Music{});
}

}  // namespace
}  // namespace zandrovia
