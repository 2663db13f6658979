// waiting.h: key flushing and elapsed time, shared by the animated screens.
#pragma once

namespace zandrovia {

void flushKeys();                               // throws away every waiting key; never waits
int timeElapsed(float seconds, float since);    // 1 when more than seconds have passed since the clock reading since
}  // namespace zandrovia
