// SPDX-License-Identifier: GPL-2.0-or-later
// stage_checks.h: what both stage fuzzers require of the loader's results.
#pragma once

#include "match/world.h"
#include "stages/stage_file.h"

#include <cstdio>
#include <cstdlib>

namespace zandrovia {

// A failed requirement is a finding: the fuzzer keeps the input that led to it.
inline void require(bool condition, const char* what) {
    if (condition) return;
    std::fprintf(stderr, "stage fuzzer: %s\n", what);
    std::abort();
}

// The tiles a decoded stage may hold: those of the stage characters, coins and floor.
inline bool stageTileAllowed(int tile) {
    for (const StageCharacter& entry : STAGE_CHARACTERS)
        if (entry.tile == tile) return true;
    return tile == TILE_COIN || tile == TILE_FLOOR;
}

}  // namespace zandrovia
