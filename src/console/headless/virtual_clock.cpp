// The virtual clock backend: nothing is shown, nothing is heard, and no call waits for real.
#include "console/headless/virtual_clock.h"

namespace zandrovia {

VirtualClock virtualClock;

namespace {

void tell(Chance chance) {
    if (virtualClock.chance) virtualClock.chance(chance);
}

void present() {
    if (virtualClock.present) virtualClock.present();
}

void pump() { tell(Chance::Poll); }

void idle() {
    virtualClock.now += VIRTUAL_POLL_STEP;
    tell(Chance::Idle);
}

double now() { return virtualClock.now; }

void waitUntil(double t) {
    present();
    if (t > virtualClock.now) virtualClock.now = t;
    tell(Chance::Wait);
}

void sound(const Note& note) {
    if (virtualClock.notes) virtualClock.notes->push_back(note);
}

double timeOfDay() { return virtualClock.timeOfDayAtStart + virtualClock.now; }

bool opened() { return true; }
int keepStatus(int status) { return status; }

}  // namespace

void startVirtualClock(double timeOfDay) {
    virtualClock.now = 0;
    virtualClock.timeOfDayAtStart = timeOfDay;
}

Backend virtualClockBackendAs(const char* name, const char* option, bool (*open)(), int (*close)(int status)) {
    return Backend{name, open, present, pump, idle, now, waitUntil, sound, timeOfDay, close, option};
}

const Backend virtualClockBackend = {"virtual", opened,    present, pump,       idle, now,
                                     waitUntil, sound,     timeOfDay, keepStatus, nullptr};

}  // namespace zandrovia
