// startup.h: the opening of the program, up to the choice of language.
#pragma once

namespace zandrovia {

void startUp();  // random seed from the clock, the language screen until 1 or 2, Orb and Full-E on

}  // namespace zandrovia
