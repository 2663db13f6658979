// What the keys of a room's seats become on the one keyboard.
#include "shell/seat_keys.h"

#include "console/console.h"
#include "keys/bindings.h"

#include <gtest/gtest.h>

namespace zandrovia {
namespace {

struct SeatKeys : ::testing::Test {
    void SetUp() override { setDefaultBindings(); }
    void TearDown() override { matchRunning = false; }
};

TEST_F(SeatKeys, InAMatchEachSeatSteersItsOwnPlayer) {
    matchRunning = true;
    const std::string left = extendedKey(SCAN_LEFT), up = extendedKey(SCAN_UP);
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
    for (const auto& c : cases)
        EXPECT_EQ(seatKey(c.seat, c.key), c.becomes) << "seat " << c.seat << " key " << int(c.key.back());
}

TEST_F(SeatKeys, OutsideAMatchSeatOneDrivesTheMenus) {
    EXPECT_EQ(seatKey(1, extendedKey(SCAN_DOWN)), extendedKey(SCAN_DOWN));
    EXPECT_EQ(seatKey(1, "w"), "w");
    EXPECT_EQ(seatKey(2, extendedKey(SCAN_DOWN)), "");
    EXPECT_EQ(seatKey(2, "\r"), "");
}

TEST_F(SeatKeys, FollowChangedBindings) {
    matchRunning = true;
    keyBinding[2][ACTION_LEFT] = "J";
    EXPECT_EQ(seatKey(2, extendedKey(SCAN_LEFT)), "J");
    EXPECT_EQ(seatKey(2, "a"), "");
}

}  // namespace
}  // namespace zandrovia
