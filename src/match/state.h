// SPDX-License-Identifier: GPL-2.0-or-later
// state.h: the state the game's parts share, all in one place. Every name here is a
// plain global from start to exit: the run settings, the key bindings, the Board, the
// records and counters of the match in play, the key of the poll in hand and the stage
// file's last line. The list of names, with their types, values at program start and
// comments, is match/state_fields.h; this header declares them from it. A match leaves
// its values behind and the next one begins with setUpMatch(). State that one part
// alone keeps (a screen's cursor, the open stage file) stays in that part's own file.
//
//   if (language == 2) ...                      // anywhere above the console
//   resetRunState();                             // tests: everything as at program start
#pragma once

#include "match/world.h"

#include <cstdint>
#include <string>

namespace zandrovia {

#define STATE_FIELD(type, name, dims, initial, fp, from) extern type name dims;
#include "match/state_fields.h"
#undef STATE_FIELD

void resetRunState();               // every name in the list back to its value at program start

}  // namespace zandrovia
