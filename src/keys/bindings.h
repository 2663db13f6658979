// SPDX-License-Identifier: GPL-2.0-or-later
// bindings.h: the players' keys as the program first sets them.
#pragma once

#include "match/state.h"     // keyBinding

#include <string>

namespace zandrovia {

void setDefaultBindings();  // keyBinding to the built-in keys: arrows and Enter, WDXA and Tab, keypad and +, UKMH and Space

// Gives player p's action a the key; the cell that held it takes the one it replaces,
// so that no key text stands twice.
void bindKey(int p, int a, const std::string& key);

}  // namespace zandrovia
