// Key flushing and elapsed time.
#include "match/waiting.h"

#include "console/console.h"

namespace zandrovia {

void flushKeys() { discardKeys(); }

// clockSeconds() starts again from 0 at midnight: a reading below since is the next day.
int timeElapsed(float seconds, float since) {
    float now = float(clockSeconds());
    if (now - since < 0) now += 86400;
    return now - since > seconds ? 1 : 0;
}

}  // namespace zandrovia
