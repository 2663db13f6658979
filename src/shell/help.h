// help.h: the two pages of rules.
#pragma once

namespace zandrovia {

// Called by the main menu's Help entry on a cleared screen. Shows page 1, then page 2,
// each until a key comes; returns with the screen cleared in light grey on black.
void showHelp();

}  // namespace zandrovia
