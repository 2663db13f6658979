// waiting.h: two helpers of the animated screens: dropping keys and timing a wait.
#pragma once

namespace zandrovia {

void flushKeys();                               // empties the key buffer without waiting
int timeElapsed(float seconds, float since);    // 1 once clockSeconds() is more than seconds past since, midnight allowed for

}  // namespace zandrovia
