// SPDX-License-Identifier: GPL-2.0-or-later
// Waiting, once for every backend: the display clock, the idle policy of polling
// screens and the waits of music strings. A backend only presents what it is given
// and waits for input up to a moment.
#include "console/core/core.h"
#include "console/core/key_repeat.h"
#include "console/core/replay.h"

#include <algorithm>

namespace zandrovia {

namespace {

constexpr double FRAME = 1.0 / DISPLAY_RATE;
constexpr double IDLE_WAIT = 0.002;         // a polling screen waits this long for input
constexpr double IDLE_AFTER_MUSIC = 0.050;  // ... once this long has passed since music last blocked
constexpr double LONG_IDLE_WAIT = 0.010;    // ... and this long once nothing at all has happened for
constexpr double LONG_IDLE_AFTER = 1.0;     // ... this long: a key still ends the wait at once
// Once nothing has happened for this long, a screen whose polls find nothing and whose
// loop writes nothing sleeps until something could differ: a key (the backend wakes at
// once), the clock's next tick if the loop reads it, a held key's repeat, a replay's
// next step, a refresh that is owed, and the backend's longestSleep at most.
constexpr double SLEEP_AFTER = 3.0;
constexpr double AFTER_TICK = 0.0005;       // a sleep for the clock ends this far past the tick
constexpr double SPIN = 0.0004;             // a real clock's last stretch of a music wait is spun for accuracy
                                            // (a precise backend sleeps it, showing nothing in it)
constexpr double ALMOST_OVER = 1e-6;        // a music wait with less left is over (its sums leave an ulp or two)
constexpr double RUN_ON_MARGIN = 0.002;  // a step resumed at a refresh still has this long before its music runs out

WaitKind kind = WaitKind::Poll;
double nextRefresh = 0;  // backend time the next refresh falls due
uint64_t refreshedModel = 0;  // the model version the last refresh saw
uint64_t presentedContent = 0;  // the version of the model under the flicker it presented
double lastMusicWait = -1;  // backend time music last stopped blocking
double lastActivity = 0;  // ... and of the last key, change of the model shown, or music
uint64_t idleModel = 0;  // the model version when the last idle wait ended
bool clockWatched = false;  // the clock was read since the last idle wait
double nextTick = 0;  // backend time of the clock's next tick after that reading
bool stepReadClock = false;  // the clock was read since the last music wait ended
bool refreshHeld = false;  // a music wait ran on to a refresh: its step's writes are what it shows
bool endsLate = false;  // the backend's wait ends on no moment of the program's

bool showing() { return backend->present != nullptr; }
bool virtualClock() { return backend->pollStep > 0; }
bool spinsMusic() { return !virtualClock() && !backend->preciseWait; }

void present(double now) {
    nextRefresh = now + FRAME;
    refreshedModel = screen.version;
    const ScreenModel& display = nextDisplay();
    // Flicker alone is no activity: a screen that only flickers is still waiting for a key.
    if (displayContentVersion() != presentedContent) {
        presentedContent = displayContentVersion();
        lastActivity = now;
    }
    backend->present(display);
}

// Something is waiting to be shown: a wait of a real clock ends in time for the refresh.
double boundByRefresh(double until) {
    if (!showing() || until <= nextRefresh) return until;
    if (screen.version == refreshedModel && !flickering()) return until;
    return nextRefresh;
}

void backendWait(double until, WaitKind why) {
    kind = why;
    if (why != WaitKind::Poll) refreshHeld = false;
    const std::size_t before = keysWaiting();
    backend->wait(until);
    repeatHeldKeys();  // held keys repeat on the clock, whichever wait moved it
    if (keysWaiting() != before) lastActivity = backend->now();
}

}  // namespace

WaitKind waitKind() { return kind; }
bool waitMayEndLate() { return kind == WaitKind::Idle || endsLate; }

void refreshDisplay() {
    if (!showing()) return;
    // An unchanged model shows nothing new; presented here, it would put the refresh
    // that shows what the step writes a frame later.
    if (refreshHeld && screen.version == refreshedModel && !flickering()) return;
    const double now = backend->now();
    if (now >= nextRefresh) present(now);
}

// A refresh that is due stays due for the next poll or wait, which shows what the key
// did; a long run of drawing after the key still gets a whole frame before a console
// call presents it half done.
void deferRefresh() {
    if (!showing()) return;
    const double now = backend->now();
    if (now > nextRefresh) nextRefresh = now;
}

void displayCheck() {
    const double now = backend->now();
    if (now >= nextRefresh + FRAME) present(now);
}

void presentFinalScreen() {
    if (!showing()) return;
    resetDisplay();
    present(backend->now());
}

// A room sends at most a screen a frame, on its own display clock: held back for this
// side's next refresh as well, it would come a frame late at worst.
void presentNow() {
    if (showing()) present(backend->now());
}

void takeInput() { backendWait(NO_WAIT, WaitKind::Poll); }

void noteClockRead(double toNextTick) {
    if (virtualClock()) return;
    clockWatched = true;
    stepReadClock = true;
    nextTick = backend->now() + toNextTick + AFTER_TICK;
}

// A match waits on music every pass, and its polls must never wait; a screen that has
// stood still for a while waits longer between looks, as a key still ends the wait, and
// one that has stood still for longer sleeps until the program could see a difference.
void idleWait() {
    const double now = backend->now();
    double until = now;
    if (virtualClock()) {
        until = now + backend->pollStep;
    } else if (now - lastMusicWait >= IDLE_AFTER_MUSIC) {
        const double still = now - lastActivity;
        if (still < LONG_IDLE_AFTER) until = now + IDLE_WAIT;
        else if (still < SLEEP_AFTER || screen.version != idleModel) until = now + LONG_IDLE_WAIT;
        else {
            until = now + backend->longestSleep;
            if (clockWatched && nextTick > now) until = std::min(until, nextTick);
            until = std::min({until, nextKeyRepeat(), replayNextDue()});
        }
        until = boundByRefresh(until);
    }
    clockWatched = false;
    backendWait(until, WaitKind::Idle);
    idleModel = screen.version;
}

namespace {

// The end of a music wait whose step may resume a frame after its moment, at the
// refresh that shows what it writes, where a real clock would wake twice: for the step,
// and a frame later for that refresh. With the display clock a whole frame overdue at
// the moment, the step's first console call, whatever it is, shows the screen as it
// stands, so what the step writes shows a frame after the moment either way. Only
// where nothing else the program sees moves: nothing owed to the display, no flicker,
// no key waiting, a loop that does not read the clock, and music queued to run on past
// that refresh, so that what the step queues next still starts where it did. A held
// key's repeat ends it sooner.
double runOnEnd(double t, double musicRunsUntil) {
    if (virtualClock() || !showing() || stepReadClock || nextRefresh + FRAME > t) return t;
    if (screen.version != refreshedModel || flickering() || keysWaiting() > 0) return t;
    const double refresh = t + FRAME;
    if (refresh > musicRunsUntil - RUN_ON_MARGIN) return t;
    return std::max(t, std::min(refresh, nextKeyRepeat()));
}

}  // namespace

// Waits for input up to the moment (less the spun stretch, where the backend's waits
// need it), presenting on the display clock; a virtual clock jumps there. The backend
// is asked at least once, so that a wait that is already over still takes the input;
// such a wait shows nothing, and what follows it shows the screen at its own poll or
// wait. (At the end of a match's rest a refresh showed the screen just before the
// next pass took its keys, and what they did waited a whole frame.) A wait that runs on
// past its moment ends at once on a key.
void waitUntil(double t, double musicRunsUntil) {
    endRound();
    const bool spin = spinsMusic();
    // A refresh due in the last stretch waits for the poll after, on a precise wait as on
    // a spun one, which shows nothing there: shown just before it, the screen would lack
    // what the keys it takes do (a key that ends the wait early there included).
    const double showsUntil = spin ? ALMOST_OVER : SPIN;
    double end = t;
    for (;;) {
        if (t - backend->now() > showsUntil) refreshDisplay();
        end = runOnEnd(t, musicRunsUntil);  // again after a wake: a refresh there may have shown what was owed
        const bool spun = spin && end <= t;  // a wait run on to a refresh has no moment to land on
        const double now = backend->now();
        const double spunFrom = std::max(t - SPIN, now);
        const double bound = boundByRefresh(spunFrom);
        const double until = bound < spunFrom ? bound : spun ? spunFrom : std::max(end, now);
        endsLate = until > t;
        backendWait(until, WaitKind::Music);
        endsLate = false;
        const double after = backend->now();
        if (end > t && keysWaiting() > 0) end = std::max(t, after);
        if (after >= end) break;
        if (spun && t - after <= SPIN) {
            while (backend->now() < t) {}
            break;
        }
    }
    const double now = backend->now();
    const bool ranOn = end > t;
    if (ranOn) {
        // The refresh at the moment's poll would have shown the same screen: its clock
        // stands as it would, and the step's first refresh shows what the step writes.
        nextRefresh = t + FRAME;
        refreshHeld = true;
    }
    lastMusicWait = ranOn ? t : now;  // the idle policy counts from the moment
    lastActivity = std::max(lastActivity, lastMusicWait);
    stepReadClock = false;
}

void resetWaiting() {
    kind = WaitKind::Poll;
    nextRefresh = 0;
    refreshedModel = 0;
    presentedContent = 0;
    lastMusicWait = -1;
    lastActivity = 0;
    idleModel = 0;
    clockWatched = false;
    nextTick = 0;
    stepReadClock = false;
    refreshHeld = false;
    endsLate = false;
}

}  // namespace zandrovia
