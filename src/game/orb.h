// orb.h: the roaming Orb.
#pragma once

namespace zandrovia {

// Orb.delay falls once per pass while the Orb is held up; any value below 1 means "step
// at the first chance", so it stops here instead of running out of its 16 bits.
inline constexpr int ORB_DELAY_LOWEST = 0;

// Called by the main loop once per pass while Orb.direction is not 0, after lowering
// Orb.delay: contact with a player in the Orb's cell (one unit, the Orb jumps away),
// else a step or a turn when the delay has run out.
void orbStep();

}  // namespace zandrovia
