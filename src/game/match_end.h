// match_end.h: the flashing winner text and the closing sequence.
#pragma once

#include <string>

namespace zandrovia {

std::string winnerText();       // "WINNER:  PLAYER  2" or "GANADOR: JUGADOR 2", code page 437

// Called by the main loop every pass while the countdown runs, and by every step of the
// closing sequence: the next colour, 16 becoming 7.
void flashWinnerText();
// Called by the main loop in the pass the countdown reaches 0: the frames close over the
// windows in 370 steps, then the screen is cleared and back at 80 columns.
void runMatchEnd();

}  // namespace zandrovia
