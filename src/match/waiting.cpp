// Key flushing and elapsed time.
#include "match/waiting.h"

#include "console/console.h"

namespace zandrovia {

void flushKeys() { discardKeys(); }

// The clock falls back to 0 at midnight, so a reading below since means a new day.
int timeElapsed(float seconds, float since) {
    float now = float(clockSeconds());
    if (now - since < 0) now += 86400;
    return now - since > seconds ? 1 : 0;
}

}  // namespace zandrovia
