#include "console/web/web_keys.h"

#include "console/core/core.h"

#include <gtest/gtest.h>

namespace zandrovia {
namespace {

// Bindings as the game sets them at first for players 1 and 2; nothing once cleared.
bool matchOn = false;
bool keysSet = true;
std::string boundKey(int player, int action) {
    static const std::string keys[3][6] = {
        {},
        {"", extendedKey(SCAN_UP), extendedKey(SCAN_RIGHT), extendedKey(SCAN_DOWN), extendedKey(SCAN_LEFT), "\r"},
        {"", "W", "D", "X", "A", "\t"},
    };
    return keysSet && player >= 1 && player <= 2 ? keys[player][action] : std::string();
}
const GameInterface game{.padKey = boundKey, .padsSteerPlayers = [] { return matchOn; }};

struct PadCase {
    const char* name;
    bool match;
    bool keys;
    int player;
    const char* control;
    std::string text;
};

TEST(WebPads, ControlsGiveThePlayersKeysInAMatchAndTheMenusKeysOtherwise) {
    const std::string none, esc(1, KEY_ESC), enter(1, KEY_ENTER);
    const PadCase cases[] = {
        {"match: player 1's up", true, true, 1, "Up", extendedKey(SCAN_UP)},
        {"match: player 2's left", true, true, 2, "Left", "A"},
        {"match: player 2's fire", true, true, 2, "Fire", "\t"},
        {"match: a player without keys", true, true, 3, "Down", none},
        {"match: Start steers nothing", true, true, 2, "Enter", none},
        {"match: Esc", true, true, 2, "Esc", esc},
        {"menus: player 2's up is the arrow", false, true, 2, "Up", extendedKey(SCAN_UP)},
        {"menus: right", false, true, 1, "Right", extendedKey(SCAN_RIGHT)},
        {"menus: fire is Enter", false, true, 2, "Fire", enter},
        {"menus: Start is Enter", false, true, 1, "Enter", enter},
        {"menus: Esc", false, true, 1, "Esc", esc},
        {"before any keys: left is 1", false, false, 1, "Left", "1"},
        {"before any keys: right is 2", false, false, 2, "Right", "2"},
        {"before any keys: up is nothing", false, false, 1, "Up", none},
        {"before any keys: fire is still Enter", false, false, 1, "Fire", enter},
        {"an unknown control", false, true, 1, "Select", none},
        {"an unknown control in a match", true, true, 1, "Select", none},
    };
    for (const PadCase& c : cases) {
        matchOn = c.match;
        keysSet = c.keys;
        EXPECT_EQ(padKeyText(c.player, c.control, game), c.text) << c.name;
    }
}

TEST(WebPads, AGameThatTellsNothingGetsTheMenusKeys) {
    EXPECT_EQ(padKeyText(1, "Left", GameInterface{}), extendedKey(SCAN_LEFT));
    EXPECT_EQ(padKeyText(3, "Fire", GameInterface{}), "\r");
}

}  // namespace
}  // namespace zandrovia
