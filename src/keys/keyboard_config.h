// keyboard_config.h: the screen that gives the players' actions new keys and switches
// the Orb and the Full-E item on and off.
#pragma once

namespace zandrovia {

// Called by the main menu's Options entry. Edits keyBinding, orbOption and fullEOption
// in place, keeping every key text unique in the table; returns on Esc with the screen
// cleared.
void runKeyboardConfiguration();

}  // namespace zandrovia
