// title_menu.h: the title sequence and the main menu.
#pragma once

namespace zandrovia {

// Called by the shell loop after the logo intro and again after every match, on an
// 80-column screen. Plays the title sequence and runs the menu; Options and Help come
// back to it, Exit ends the program from inside it. Returns only when Start is chosen,
// with the title screen still showing and the tempo at 120.
void runTitleAndMenu();

}  // namespace zandrovia
