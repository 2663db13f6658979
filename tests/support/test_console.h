// SPDX-License-Identifier: GPL-2.0-or-later
// test_console.h: an in-process console for unit tests: the screen model, the key
// buffer and the virtual clock, with no script. Every playMusic text is logged.
//
//   TestConsole console;             // fresh screen, music state, keys, log; clock at noon
//   pushKey("w");
//   runSomething();
//   EXPECT_EQ(console.row(1), "...");
//   EXPECT_EQ(console.music, (std::vector<std::string>{"o3dbb"}));
#pragma once

#include "console/core/core.h"

#include <functional>
#include <string>
#include <vector>

namespace zandrovia {

struct TestConsole {
    std::vector<std::string> music;     // every playMusic text since construction
    std::vector<Note> notes;            // every note sounded

    std::function<void(const ScreenModel&)> onPresent;

    explicit TestConsole(double clock = 43200);
    ~TestConsole();
    TestConsole(const TestConsole&) = delete;
    TestConsole& operator=(const TestConsole&) = delete;

    // From now on a display is shown: present sees every refresh of the display clock.
    void showDisplay(std::function<void(const ScreenModel&)> present);

    double time() const;                // virtual seconds since construction
    void setTime(double seconds);       // moves the virtual clock
    std::string row(int row) const;     // screen row 1..25 as UTF-8, full width
    std::string colours(int row) const; // screen row 1..25 as foreground/background hex pairs
    std::string text(int row, int column, int length) const;  // part of a row, UTF-8
};

std::string screenText(int row, int column, int length);  // length cells from row, column, UTF-8
bool screenShows(const std::string& text);                // text (UTF-8) stands anywhere on the screen

}  // namespace zandrovia
