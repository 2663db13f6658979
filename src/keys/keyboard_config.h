// keyboard_config.h: the Options screen, where the players choose their keys and turn
// the Orb and Full-E items on or off.
#pragma once

namespace zandrovia {

// Runs the screen until Esc and leaves it cleared. Changes keyBinding, orbOption and
// fullEOption directly; no key text ever stands twice in keyBinding.
void runKeyboardConfiguration();

}  // namespace zandrovia
