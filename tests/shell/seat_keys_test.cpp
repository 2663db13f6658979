// SPDX-License-Identifier: GPL-2.0-or-later
// What the keys of a room's seats become on the one keyboard.
#include "shell/seat_keys.h"

#include "console/console.h"
#include "keys/bindings.h"
#include "match/state.h"

#include <gtest/gtest.h>

namespace zandrovia {
namespace {

struct SeatKeys : ::testing::Test {
    void SetUp() override { setDefaultBindings(); }
    void TearDown() override {
        matchRunning = false;
        seatDrives(1);
        for (int16_t& level : computerLevel) level = LEVEL_KEYBOARD;
    }
};

TEST_F(SeatKeys, InAMatchEachSeatSteersItsOwnPlayer) {
    matchRunning = true;
    const std::string left = extendedKey(SCAN_LEFT), up = extendedKey(SCAN_UP);
    // clang-format off
    const struct { int seat; std::string key; std::string becomes; } cases[] = {
        {1, left, left}, {1, "\r", "\r"},                 // player 1's own keys
        {1, "w", ""}, {1, "8", ""},                       // another player's keys do nothing
        {1, "\x1b", "\x1b"}, {1, "y", "y"},               // the exit prompt is seat 1's
        {2, left, "A"}, {2, up, "W"}, {2, "\r", "\t"},    // player 1's keys steer player 2
        {2, "a", "A"}, {2, "\t", "\t"},                   // and so do player 2's own
        {2, "8", ""}, {2, "\x1b", ""}, {2, "y", ""},
        {3, left, "4"}, {4, "\r", " "}, {4, "h", "H"},
        {0, left, ""}, {5, left, ""},                     // watchers and no seat
    };
    // clang-format on
    for (const auto& c : cases)
        EXPECT_EQ(seatKey(c.seat, c.key), c.becomes) << "seat " << c.seat << " key " << int(c.key.back());
}

TEST_F(SeatKeys, OutsideAMatchSeatOneDrivesTheMenus) {
    EXPECT_EQ(seatKey(1, extendedKey(SCAN_DOWN)), extendedKey(SCAN_DOWN));
    EXPECT_EQ(seatKey(1, "w"), "w");
    EXPECT_EQ(seatKey(2, extendedKey(SCAN_DOWN)), "");
    EXPECT_EQ(seatKey(2, "\r"), "");
}

// Seat 1 gone, the seat the server names is seat 1 for the menus, Esc and the exit
// prompt; in a match it still steers only its own player, and seat 1 back takes over.
TEST_F(SeatKeys, AnotherSeatDrivesWhileSeatOneIsAway) {
    const std::string down = extendedKey(SCAN_DOWN), left = extendedKey(SCAN_LEFT);
    seatDrives(2);
    // clang-format off
    const struct { bool match; int seat; std::string key; std::string becomes; } cases[] = {
        {false, 2, down, down}, {false, 2, "\r", "\r"}, {false, 2, "\x1b", "\x1b"},
        {false, 1, down, ""}, {false, 3, down, ""},
        {true, 2, "\x1b", "\x1b"}, {true, 2, "y", "y"},       // Esc and the exit prompt
        {true, 2, left, "A"}, {true, 2, "\r", "\t"},           // its own player, not player 1
        {true, 1, "\x1b", ""}, {true, 1, left, left}, {true, 3, "\x1b", ""},
    };
    // clang-format on
    for (const auto& c : cases) {
        matchRunning = c.match;
        EXPECT_EQ(seatKey(c.seat, c.key), c.becomes) << "seat " << c.seat << " key " << int(c.key.back());
    }
    matchRunning = false;
    for (int nonsense : {0, 5, -1}) {
        seatDrives(nonsense);
        EXPECT_EQ(seatKey(1, down), down);
        EXPECT_EQ(seatKey(2, down), "");
    }
}

TEST_F(SeatKeys, FollowChangedBindings) {
    matchRunning = true;
    keyBinding[2][ACTION_LEFT] = "J";
    EXPECT_EQ(seatKey(2, extendedKey(SCAN_LEFT)), "J");
    EXPECT_EQ(seatKey(2, "a"), "");
}

TEST_F(SeatKeys, APlayerTheComputerPlaysTakesNoKeysFromItsSeat) {
    matchRunning = true;
    computerLevel[1] = LEVEL_HARD;
    computerLevel[3] = LEVEL_EASY;
    const std::string left = extendedKey(SCAN_LEFT);
    // clang-format off
    const struct { int seat; std::string key; std::string becomes; } cases[] = {
        {3, left, ""}, {3, "4", ""}, {3, "\r", ""},      // neither player 1's keys nor its own
        {1, left, ""}, {1, "\r", ""},                    // seat 1's player too...
        {1, "\x1b", "\x1b"}, {1, "y", "y"},              // ... but Esc and the exit prompt are still its
        {2, left, "A"}, {4, "h", "H"},                  // the people's seats as before
    };
    // clang-format on
    for (const auto& c : cases)
        EXPECT_EQ(seatKey(c.seat, c.key), c.becomes) << "seat " << c.seat << " key " << int(c.key.back());
    for (int seat : {0, 1, 2, 3, 4, 5}) EXPECT_EQ(seatIsComputer(seat), seat == 1 || seat == 3) << "seat " << seat;
    matchRunning = false;
    EXPECT_EQ(seatKey(1, extendedKey(SCAN_DOWN)), extendedKey(SCAN_DOWN));  // the menus are seat 1's whoever plays
}

}  // namespace
}  // namespace zandrovia
