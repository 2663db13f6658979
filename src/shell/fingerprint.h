// SPDX-License-Identifier: GPL-2.0-or-later
// fingerprint.h: what the console's replays need to know of the game, handed over by
// main: a fingerprint of the whole game state and the settings that change play.
#pragma once

#include <cstdint>
#include <string>

namespace zandrovia {

uint64_t gameFingerprint(uint64_t hash);    // folds the shared state and the computers' random sequence into hash
std::string playSettings();                 // "language 1 orb 1 full-e 1 computer 0,3,0,0 level 2"

}  // namespace zandrovia
