// SPDX-License-Identifier: GPL-2.0-or-later
#include "shell/pad_keys.h"

#include "console/console.h"
#include "keys/bindings.h"
#include "match/state.h"
#include "shell/seat_keys.h"

#include <gtest/gtest.h>

namespace zandrovia {
namespace {

// Runs a table of pad controls through padKey, whose answer depends on the globals language and
// matchRunning as well as on its arguments. Language 0 gives the digits of the first screen, a
// chosen language gives menu keys, and a running match gives the player's own bindings. The
// default bindings must be set before the table is built, because its rows copy texts out of
// keyBinding.
TEST(PadKeys, APadPressesItsPlayersKeysInAMatchAndTheMenusKeysElsewhere) {
    resetRunState();
    setDefaultBindings();
    const std::string esc(1, KEY_ESC), enter(1, KEY_ENTER);
    const struct {
        const char* name;
        int language;
        bool match;
        int player, control;
        std::string text;
    // clang-format off
    } cases[] = {
        {"the first screen: left is 1", 0, false, 1, PAD_LEFT, "1"},
        {"the first screen: right is 2", 0, false, 2, PAD_RIGHT, "2"},
        {"the first screen: fire is nothing", 0, false, 1, PAD_FIRE, ""},
        {"menus: up is the arrow", 1, false, 2, PAD_UP, extendedKey(SCAN_UP)},
        {"menus: fire is Enter", 1, false, 3, PAD_FIRE, enter},
        {"menus: Start is Enter", 1, false, 1, PAD_START, enter},
        {"menus: B is Esc", 1, false, 1, PAD_EAST, esc},
        {"menus: Back is Esc", 2, false, 1, PAD_BACK, esc},
        {"match: player 2's left", 1, true, 2, PAD_LEFT, keyBinding[2][4]},
        {"match: player 4's fire", 1, true, 4, PAD_FIRE, keyBinding[4][5]},
        {"match: a pad with no player", 1, true, 0, PAD_UP, ""},
        {"match: Start asks to leave", 1, true, 1, PAD_START, esc},
        {"match: B asks to leave", 2, true, 1, PAD_EAST, esc},
    };
    // clang-format on
    for (const auto& c : cases) {
        // Both globals are set for each row, so no row depends on the one before it.
        language = int16_t(c.language);
        matchRunning = c.match;
        EXPECT_EQ(padKey(c.player, c.control), c.text) << c.name;
    }
    // Cleared so that a later test in this process does not start inside a match.
    matchRunning = false;
    resetRunState();
}

}  // namespace
}  // namespace zandrovia
