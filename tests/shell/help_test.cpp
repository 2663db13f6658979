// SPDX-License-Identifier: GPL-2.0-or-later
#include "shell/help.h"

#include "match/state.h"
#include "support/console_hooks.h"
#include "support/test_console.h"

#include <gtest/gtest.h>

namespace zandrovia {
namespace {

// Runs showHelp in both languages with two keys queued beforehand, while a hook inspects the
// screen. Afterwards the queue must be empty and the screen blank in its plain colours.
TEST(Help, KeysAlreadyWaitingTurnBothPagesAndLeaveAClearedGreyScreen) {
    struct Case {
        int lang;
        const char* page2;      // page 2, row 3
        const char* underline;  // as long as the heading
    // clang-format off
    } cases[] = {
        {1, "You may run into these items", "~~~~~~~~~~~~~~~~~~~~~ "},
        {2, "Durante el encuentro, el jugador", "~~~~~~~~~~~~~~~~~~~~  "},
    };
    // clang-format on
    for (const Case& c : cases) {
        TestConsole console;
        language = int16_t(c.lang);
        bool sawPage2 = false, underlineStayed = true;
        ConsoleHooks hook([&] {
            if (!screenShows(c.page2)) return;
            sawPage2 = true;
            // Once false it stays false, so a single look at a damaged underline on page 2 fails
            // the test.
            underlineStayed = underlineStayed && console.text(2, 1, 22) == c.underline;
        });
        // Odd colours on purpose: a screen cleared without resetting them would fail the colour
        // check below.
        setColour(4, 2);  // whatever the menu left
        pushKey("a");     // e.g. pressed while the menu's tune played
        // The second key is an extended one, so both kinds must turn a page.
        pushKey(extendedKey(59));
        showHelp();
        EXPECT_TRUE(sawPage2);
        EXPECT_TRUE(underlineStayed);
        EXPECT_EQ(keysWaiting(), 0u);
        for (int row = 1; row <= 25; ++row) {
            EXPECT_EQ(console.row(row), std::string(80, ' ')) << row;
            EXPECT_EQ(console.colours(row).find_first_not_of("70"), std::string::npos) << row;
        }
    }
    resetRunState();
}

}  // namespace
}  // namespace zandrovia
