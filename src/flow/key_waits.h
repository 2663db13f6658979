// SPDX-License-Identifier: GPL-2.0-or-later
// key_waits.h: what the animated screens and prompts do with keys and time: drop the
// keys pressed during a sequence, wait for any key, and time a wait on the clock.
//
//   flushKeys();                           // after every step that must not be cut short
//   waitForAnyKey();                       // a help page, "Press any key"
//   if (timeElapsed(15, shownAt) == 1) ...
#pragma once

namespace zandrovia {

void flushKeys();                               // empties the key buffer without waiting
void waitForAnyKey();                           // polls until a key comes, which is used up
int timeElapsed(float seconds,
                float since);    // 1 once clockSeconds() is more than seconds past since, midnight allowed for

}  // namespace zandrovia
