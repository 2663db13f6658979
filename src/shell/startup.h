// startup.h: the first thing the program does.
#pragma once

namespace zandrovia {

void startUp();  // seeds the random generator, shows the first screen, asks the language, sets both options on

}  // namespace zandrovia
