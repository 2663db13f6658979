// SPDX-License-Identifier: GPL-2.0-or-later
#include "support/console_hooks.h"

#include "console/headless/virtual_clock.h"

#include <deque>
#include <memory>
#include <stdexcept>

namespace zandrovia {

namespace {

// atChance is handed no object, so it finds the hooks through this pointer; it is null while no
// ConsoleHooks exists.
ConsoleHooks* active = nullptr;

void atChance(Chance chance) {
    static bool running = false;
    if (running || !active) return;
    std::function<void()>& hook = chance == Chance::Poll   ? active->onPoll
                                  : chance == Chance::Idle ? active->onIdle
                                                           : active->onWait;
    if (!hook) return;
    // These outlive a single ConsoleHooks. Only chances that have a hook are counted, and any
    // change of the time sets the count back to 0.
    static double lastTime = -1;
    static long standingStill = 0;
    double now = virtualClock.now;
    if (now > HOOK_TIME_LIMIT) throw std::runtime_error("the program ran on for too long");
    standingStill = now == lastTime ? standingStill + 1 : 0;
    lastTime = now;
    if (standingStill > 1000000) throw std::runtime_error("the program stands still");
    running = true;
    // Clears the flag even when the hook throws; otherwise no hook would run again in this
    // process.
    struct Done {
        ~Done() { running = false; }
    } done;
    hook();
}

}  // namespace

ConsoleHooks::ConsoleHooks() {
    // Thrown before anything is registered, so the existing object stays in force.
    if (active) throw std::logic_error("one ConsoleHooks at a time");
    active = this;
    virtualClock.chance = atChance;
}

ConsoleHooks::ConsoleHooks(std::function<void()> atEveryChance) : ConsoleHooks() {
    // Copy first, then move: the other way round would leave onPoll empty.
    onPoll = atEveryChance;
    onWait = std::move(atEveryChance);
}

ConsoleHooks::~ConsoleHooks() {
    active = nullptr;
    virtualClock.chance = nullptr;
}

void ConsoleHooks::feedWhenIdle(std::vector<std::string> keys) {
    // Copies of onIdle share this one queue, so no key is handed over twice.
    auto queue = std::make_shared<std::deque<std::string>>(keys.begin(), keys.end());
    onIdle = [queue] {
        if (queue->empty()) return;
        pushKey(queue->front());
        queue->pop_front();
    };
}

}  // namespace zandrovia
