// SPDX-License-Identifier: GPL-2.0-or-later
// Headless passes per second: a four-player match on a stage with random keys, the
// screen model drawn as in play and music timed on a virtual clock (no real waiting).
#include "console/core/core.h"
#include "display/match_screen.h"
#include "flow/match_sequences.h"
#include "game/main_loop.h"
#include "keys/bindings.h"
#include "match/setup.h"
#include "match/state.h"
#include "virtual_run.h"

#include <benchmark/benchmark.h>

#include <random>

namespace zandrovia {
namespace {

// A walled stage with scattered bricks, water, coins and items.
void buildStage(std::mt19937& rng) {
    const int16_t scatter[] = {TILE_BRICK, TILE_WATER, TILE_COIN, TILE_LIFE, TILE_MINE, TILE_HARD_BRICK, TILE_WALL};
    std::uniform_int_distribution<int> percent(0, 99), pick(0, 6);
    for (int r = 0; r <= BOARD_ROWS; ++r)
        for (int c = 0; c <= BOARD_COLUMNS; ++c) {
            int16_t code = TILE_FLOOR;
            if (r == 1 || c == 1 || r == BOARD_ROWS || c == BOARD_COLUMNS) code = TILE_WALL;
            else if (r > 0 && c > 0 && percent(rng) < 12) code = scatter[pick(rng)];
            board[r][c] = code;
        }
}

void startMatch(std::mt19937& rng) {
    buildStage(rng);
    playerCount = 4;
    setUpMatch();
}

void BM_MatchPass(benchmark::State& state) {
    bench::startVirtualRun();
    seedRandom(7);
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> player(1, 4), action(1, 5);
    startMatch(rng);
    for (auto _ : state) {
        for (int k = 0; k < 2; ++k) pushKey(keyBinding[player(rng)][action(rng)]);
        if (runPass()) {
            clearKeyBuffer();
            startMatch(rng);
        }
    }
    state.counters["passes/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MatchPass)->MinTime(2.0);

}  // namespace
}  // namespace zandrovia

BENCHMARK_MAIN();
