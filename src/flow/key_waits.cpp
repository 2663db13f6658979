// SPDX-License-Identifier: GPL-2.0-or-later
// Key flushing, waiting for a key and elapsed time.
#include "flow/key_waits.h"

#include "console/console.h"

namespace zandrovia {

void flushKeys() { discardKeys(); }

void waitForAnyKey() {
    while (pollKey().empty()) {}
}

// clockSeconds() starts again from 0 at midnight: a reading below since is the next day.
int timeElapsed(float seconds, float since) {
    float now = float(clockSeconds());
    if (now - since < 0) now += 86400;
    return now - since > seconds ? 1 : 0;
}

}  // namespace zandrovia
