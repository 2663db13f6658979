// SPDX-License-Identifier: GPL-2.0-or-later
// virtual_clock.h: the backend of virtual time, under the headless runner, the tests and
// the benchmarks. Time moves only where the program would block: a wait jumps to its
// end, and a poll that keeps finding nothing moves it by VIRTUAL_POLL_STEP, so that a
// polling loop goes on and a program never sleeps for real. Whoever drives the program
// (a script, a test) listens at its chances and puts keys in the buffer there.
//
//   startVirtualClock(43200);             // time 0 at noon
//   virtualClock.chance = [](Chance c) { if (c == Chance::Idle) pushKey(" "); };
//   backend = &virtualClockBackend;
#pragma once

#include "console/core/core.h"

#include <vector>

namespace zandrovia {

inline constexpr double VIRTUAL_POLL_STEP = 0.001;

// The moments at which a person at the keyboard could look and press a key.
enum class Chance {
    Poll,   // a poll, before it takes a key from the buffer
    Idle,   // a poll that keeps finding nothing, after the clock moved on by a step
    Wait,   // a wait for time (music), after the clock moved on to its end
};

struct VirtualClock {
    double now = 0;                         // seconds since the start
    double timeOfDayAtStart = 43200;        // seconds since midnight at time 0
    void (*chance)(Chance) = nullptr;
    void (*present)(const ScreenModel& display) = nullptr;  // every refresh, with virtualClockShownBackend
    std::vector<Note>* notes = nullptr;     // when set, every note sounded is appended
};

extern VirtualClock virtualClock;

// Time 0 at timeOfDay; whoever listens keeps listening.
void startVirtualClock(double timeOfDay = 43200);

// Opens and closes as nothing: the tests and the benchmarks set it up themselves.
extern const Backend virtualClockBackend;
// The same with a display: the core presents on its display clock, flicker and all,
// and every refresh reaches virtualClock.present.
extern const Backend virtualClockShownBackend;

// The same backend with an open and a close of its own (the headless runner reads its
// script at open and finishes it at close).
Backend virtualClockBackendAs(const char* name, const char* option, bool (*open)(), int (*close)(int status));

}  // namespace zandrovia
