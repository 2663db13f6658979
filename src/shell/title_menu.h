// SPDX-License-Identifier: GPL-2.0-or-later
// title_menu.h: the title animation and the main menu after it.
#pragma once

namespace zandrovia {

// Expects an 80-column screen. Animates the title, then runs the menu; the animation
// starts over when the menu is left idle. Options and Help return to the menu and Exit
// ends the program here. Comes back only for Start, the menu still on screen, tempo 120.
void runTitleAndMenu();

}  // namespace zandrovia
