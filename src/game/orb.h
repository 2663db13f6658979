// SPDX-License-Identifier: GPL-2.0-or-later
// orb.h: the Orb that wanders the Board and hurts whoever it touches.
#pragma once

namespace zandrovia {

// The floor of Orb.delay, which the main loop lowers each pass: at 0 or below the Orb
// steps at its next chance anyway, and the value cannot wrap round.
inline constexpr int ORB_DELAY_LOWEST = 0;

// One turn of a roaming Orb, its delay already lowered: a player in its cell loses a unit
// and the Orb jumps to a random cell; otherwise, once the delay is over, it moves on or
// picks a new direction.
void orbStep();

}  // namespace zandrovia
