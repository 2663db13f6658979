// SPDX-License-Identifier: GPL-2.0-or-later
#include "console/web/web_keys.h"

#include "console/core/core.h"

#include <gtest/gtest.h>

namespace zandrovia {
namespace {

// The game's answer, made visible: which player and which control reached it.
std::string echoControl(int player, int control) { return std::to_string(player) + ":" + std::to_string(control); }

// echoControl answers for the game, so the text that comes back proves both the player number and
// the control that were passed on. "Esc" must arrive as PAD_EAST and "Enter" as PAD_START;
// "Select" must give an empty text although padKey is set.
TEST(WebPads, ThePagesControlNamesReachTheGameAsItsPadControls) {
    const GameInterface game{.padKey = echoControl};
    const struct {
        const char* control;
        int player;
        std::string text;
    // clang-format off
    } cases[] = {
        {"Up", 1, "1:" + std::to_string(PAD_UP)},       {"Right", 2, "2:" + std::to_string(PAD_RIGHT)},
        {"Down", 3, "3:" + std::to_string(PAD_DOWN)},   {"Left", 4, "4:" + std::to_string(PAD_LEFT)},
        {"Fire", 1, "1:" + std::to_string(PAD_FIRE)},   {"Esc", 2, "2:" + std::to_string(PAD_EAST)},
        {"Enter", 1, "1:" + std::to_string(PAD_START)}, {"Select", 1, ""},
    };
    // clang-format on
    for (const auto& c : cases) EXPECT_EQ(padKeyText(c.player, c.control, game), c.text) << c.control;
}

// GameInterface{} sets no padKey, so padKeyText() has to answer with an empty text even for a
// valid control name.
TEST(WebPads, AGameThatTellsNothingGetsNothing) { EXPECT_EQ(padKeyText(1, "Left", GameInterface{}), ""); }

}  // namespace
}  // namespace zandrovia
