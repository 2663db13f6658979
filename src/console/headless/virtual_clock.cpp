// SPDX-License-Identifier: GPL-2.0-or-later
// The virtual clock backend: nothing is shown, nothing is heard, and no call waits for real.
#include "console/headless/virtual_clock.h"

namespace zandrovia {

// Time here is a plain number: now() reads virtualClock.now, wait() moves it and
// startVirtualClock() resets it. After each move wait() calls the chance hook, so the driver can
// act before the program goes on. Notes and refreshes leave through the optional vector and hook
// in this same global. The backends built below share it, so they cannot keep separate times.
VirtualClock virtualClock;

namespace {

void tell(Chance chance) {
    if (virtualClock.chance) virtualClock.chance(chance);
}

void present(const ScreenModel& display) {
    if (virtualClock.present) virtualClock.present(display);
}

double now() { return virtualClock.now; }

// Every wait jumps to its moment; the one who drives the program hears which it was.
void wait(double until) {
    // Time never runs backwards: at 2.0, a wait until 1.5 leaves the clock alone but still reports
    // its chance.
    if (until > virtualClock.now) virtualClock.now = until;
    // The hook runs after the jump, so now() called inside it gives the new time.
    switch (waitKind()) {
        case WaitKind::Poll: tell(Chance::Poll); break;
        case WaitKind::Idle: tell(Chance::Idle); break;
        case WaitKind::Music: tell(Chance::Wait); break;
    }
}

void sound(const Note& note) {
    if (virtualClock.notes) virtualClock.notes->push_back(note);
}

// Started at 43200 with the clock at 90, this gives 43290.
double timeOfDay() { return virtualClock.timeOfDayAtStart + virtualClock.now; }

bool opened() { return true; }
int keepStatus(int status) { return status; }

}  // namespace

void startVirtualClock(double timeOfDay) {
    // Notes already collected stay in the vector, so a second run appends to them.
    virtualClock.now = 0;
    virtualClock.timeOfDayAtStart = timeOfDay;
}

Backend virtualClockBackendAs(const char* name, const char* option, bool (*open)(), int (*close)(int status)) {
    // C++ wants designated initialisers in the order Backend declares its fields.
    return Backend{.name = name,
                   .open = open,
                   .wait = wait,
                   .now = now,
                   .sound = sound,
                   .timeOfDay = timeOfDay,
                   .close = close,
                   .chosenBy = option,
                   .pollStep = VIRTUAL_POLL_STEP};
}

const Backend virtualClockBackend = {.name = "virtual",
                                     .open = opened,
                                     .wait = wait,
                                     .now = now,
                                     .sound = sound,
                                     .timeOfDay = timeOfDay,
                                     .close = keepStatus,
                                     .pollStep = VIRTUAL_POLL_STEP};
const Backend virtualClockShownBackend = {.name = "virtual-shown",
                                          .open = opened,
                                          .present = present,
                                          .wait = wait,
                                          .now = now,
                                          .sound = sound,
                                          .timeOfDay = timeOfDay,
                                          .close = keepStatus,
                                          .pollStep = VIRTUAL_POLL_STEP};

}  // namespace zandrovia
