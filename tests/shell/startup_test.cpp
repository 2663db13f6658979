// SPDX-License-Identifier: GPL-2.0-or-later
// The language choice of the first screen.
#include "match/state.h"
#include "shell/startup.h"
#include "support/test_console.h"

#include <gtest/gtest.h>

namespace zandrovia {
namespace {

TEST(StartUp, OnlyTheDigitsOneAndTwoChooseTheLanguage) {
    struct Case {
        std::vector<std::string> keys;
        int language;
        std::size_t keysLeft;  // keys after the answer stay for whatever comes next
    // clang-format off
    } cases[] = {
        {{"1"}, 1, 0},
        {{"2"}, 2, 0},
        {{"3", "\r", extendedKey(SCAN_UP), "\x1b", "e", "1"}, 1, 0},
        {{"0", "2", "1"}, 2, 1},
    };
    // clang-format on
    for (const Case& c : cases) {
        TestConsole console;
        orbOption = fullEOption = 0;
        for (const std::string& key : c.keys) pushKey(key);
        startUp();
        EXPECT_EQ(language, c.language);
        EXPECT_EQ(orbOption, 1);
        EXPECT_EQ(fullEOption, 1);
        EXPECT_EQ(keysWaiting(), c.keysLeft);
        EXPECT_TRUE(console.music.empty()) << "the first screen makes no sound";
        EXPECT_EQ(console.row(7).substr(0, 11), "1 = English");
    }
}

}  // namespace
}  // namespace zandrovia
