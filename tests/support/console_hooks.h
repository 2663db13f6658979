// SPDX-License-Identifier: GPL-2.0-or-later
// console_hooks.h: lets an in-process test act while the program under test runs, at the
// virtual clock's chances, the moments where a person at the keyboard could look at the
// screen or press a key:
//   onPoll  every poll, before it takes a key from the buffer
//   onIdle  every poll that keeps finding nothing, after the clock moved on a step
//   onWait  every wait for music, after the clock moved on to its end
//
//   TestConsole console;
//   ConsoleHooks hook([&] { if (screenShows("Start")) pushKey("\r"); });  // onPoll and onWait
//   runTitleAndMenu();
//
//   ConsoleHooks hooks;
//   hooks.feedWhenIdle({" "});          // a key for each poll in vain
//   hooks.onWait = [&] { ... };
//
// A hook does not run while another one runs (it may poll or draw itself). A program
// that runs on past HOOK_TIME_LIMIT virtual seconds, or gives the hooks a million chances
// without time moving on (a procedure that feeds keys to flushKeys at every chance),
// throws, so that a test that never gets its way fails instead of hanging.
#pragma once

#include "support/test_console.h"

#include <functional>
#include <string>
#include <vector>

namespace zandrovia {

inline constexpr double HOOK_TIME_LIMIT = 600;

struct ConsoleHooks {
    std::function<void()> onPoll, onIdle, onWait;

    ConsoleHooks();                                         // nothing hooked yet
    explicit ConsoleHooks(std::function<void()> atEveryChance);  // onPoll and onWait
    ~ConsoleHooks();
    ConsoleHooks(const ConsoleHooks&) = delete;
    ConsoleHooks& operator=(const ConsoleHooks&) = delete;

    void feedWhenIdle(std::vector<std::string> keys);       // each idle poll hands over the next key
};

}  // namespace zandrovia
