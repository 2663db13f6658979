// bindings.h: the keys of the four players.
#pragma once

#include "match/state.h"     // keyBinding

namespace zandrovia {

void setDefaultBindings();  // called once by the program flow, after the logo intro

}  // namespace zandrovia
