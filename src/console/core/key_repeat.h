// SPDX-License-Identifier: GPL-2.0-or-later
// key_repeat.h: the game's own key repeat, for backends that know when a key is let go
// (the window, the headless runner's down and up). A held key goes into the keyboard
// buffer when it is pressed, and again after a delay at a steady rate until it is let
// go. Together, every held key repeats on its own, so that players sharing a keyboard
// all move at once; classic, only the key pressed last repeats, as on the PC, where a
// second key stopped the first for good.
//
//   pressKey(extendedKey(SCAN_RIGHT), backend->now());   // in the backend's pump
//   releaseKey(extendedKey(SCAN_RIGHT), backend->now());
//
// The core brings the repeats up to date at every poll and after every wait. Keys are
// told apart by their key text: a backend reports a release with the text of the press.
#pragma once

#include <string>

namespace zandrovia {

struct KeyRepeatSettings {
    double delay = 0.5;             // seconds from the press to the first repeat
    double rate = 10.9;             // repeats a second after that
    bool classic = false;           // only the key pressed last repeats
};

extern KeyRepeatSettings keyRepeat;  // --repeat DELAY_MS,RATE and --keys set it

// hand: whose key it is. An online room holds each seat's keys apart (hand = seat):
// classic stops only that hand's other keys, and two hands may hold one key text.
void pressKey(const std::string& keyText, double now, int hand = 0);  // a second press of a held key is ignored
void releaseKey(const std::string& keyText, double now, int hand = 0);
int keysHeldBy(int hand);
// An online client's held keys go to its room, which repeats them: when set, presses and
// releases go here instead of the keyboard buffer, and nothing repeats on this side.
extern void (*keyChangesTo)(const std::string& keyText, bool down);
void releaseAllKeys(double now);                           // e.g. when the window loses the focus
void repeatKeys(double now);                               // every repeat due by now, in time order
void repeatHeldKeys();                                     // the same at backend->now(), if a key is held
bool keyHeld(const std::string& keyText);
double nextKeyRepeat();                                    // backend time of the next repeat; infinity: none
void resetKeyRepeat();                                     // nothing held

}  // namespace zandrovia
