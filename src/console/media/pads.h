// SPDX-License-Identifier: GPL-2.0-or-later
// pads.h: gamepads through SDL2's game controller API, for the terminal and window
// backends. A pad's buttons press the keys the game names for them (GameInterface's
// padKey), through the core's key repeat, so they are held and repeated as keys are.
//
//   openPads(terminalNow);     // at open, after any SDL video; false: no pads, play on
//   if (pollPads()) return;    // once a wait, before it sleeps: the pads' changes go in
//   padEvent(event);           // a window's own event loop hands on what it took
//   padsConnected();           // a wait polls while this holds (no file to wait on)
//   closePads();               // at close, before SDL_Quit
//
// Pads steer players 1..4 in the order connected; a pad plugged in later takes the
// lowest player without one, and one pulled out lets go of every key it held.
//
// For tests, ZANDROVIA_TEST_PADS=N attaches N virtual pads at open, and
// ZANDROVIA_TEST_PAD_INPUT=FIFO names a file read at every poll, a command a line:
//   PAD CONTROL VALUE     e.g. "1 dpright 1", "2 leftx -32768", "1 righttrigger 0"
//                         (SDL's names of buttons and axes; a button's value 1 or 0)
//   attach | detach PAD   plug in one more virtual pad / pull pad PAD (1 = first) out
// Both inert unless set.
#pragma once

#include "console/core/core.h"

#ifdef ZANDROVIA_HAVE_SDL2
#include <SDL_events.h>
#endif

namespace zandrovia {

inline constexpr int PAD_STICK_DEAD_ZONE = 16384;    // of 32767: the stick's first half does nothing
inline constexpr int PAD_TRIGGER_THRESHOLD = 16384;  // the right trigger fires past half way
inline constexpr double PAD_POLL_INTERVAL = 0.005;   // a wait looks at connected pads this often

bool openPads(double (*now)());   // false with --pads off, without SDL2 or when SDL refuses
bool pollPads();                  // takes the pads' events and the test input; true: a key changed
#ifdef ZANDROVIA_HAVE_SDL2
bool padEvent(const SDL_Event& event);  // one event; false when it is none of the pads'
#endif
bool padsConnected();
void closePads();                 // lets go of every key a pad holds

}  // namespace zandrovia
