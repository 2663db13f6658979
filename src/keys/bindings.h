// bindings.h: the players' keys as the program first sets them.
#pragma once

#include "match/state.h"     // keyBinding

namespace zandrovia {

void setDefaultBindings();  // keyBinding to the built-in keys: arrows and Enter, WDXA and Tab, keypad and +, UKMH and Space

}  // namespace zandrovia
