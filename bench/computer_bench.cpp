// SPDX-License-Identifier: GPL-2.0-or-later
// Computer players: what the decisions of four computers cost per pass, and how many
// passes a second four computers play headless. The matches are real: the bundled
// stages in turn, the Orb roaming, the screen model drawn and music timed on a virtual
// clock; a match gives way to the next stage as soon as its winner is declared.
#include "computers/computer.h"
#include "console/core/core.h"
#include "display/match_screen.h"
#include "flow/match_sequences.h"
#include "game/bullets.h"
#include "game/input.h"
#include "game/items.h"
#include "game/main_loop.h"
#include "game/orb.h"
#include "keys/bindings.h"
#include "match/setup.h"
#include "match/sounds.h"
#include "match/state.h"
#include "stages/stage_file.h"
#include "virtual_run.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace zandrovia {
namespace {

constexpr int16_t LEVELS_PLAYING[MAX_PLAYERS] = {LEVEL_HARD, LEVEL_NORMAL, LEVEL_EASY, LEVEL_HARD};

std::vector<std::string> bundledStages() {
    std::ifstream in(ZANDROVIA_SOURCE_DIR "/data/KORVAX.MAP", std::ios::binary);
    return stagesOf(std::string(std::istreambuf_iterator<char>(in), {}));
}

struct Matches {
    std::vector<std::string> stages = bundledStages();
    int played = 0;

    Matches() {
        bench::startVirtualRun();
        playerCount = MAX_PLAYERS;
        for (int p = 1; p <= MAX_PLAYERS; ++p) computerLevel[p] = LEVELS_PLAYING[p - 1];
        next();
    }
    ~Matches() {
        for (int16_t& level : computerLevel) level = LEVEL_KEYBOARD;
    }
    void next() {
        seedRandom(played);
        seedComputers(played);
        decodeStage(stages[std::size_t(played) % stages.size()], fullEOption);
        setUpMatch();
        resetComputers();
        ++played;
    }
};

// Each iteration is one pass in the order of runPass, with the computers' choices timed
// and nothing else: the pass's drawing, moves, bullets, rest, items and Orb run untimed.
// p99_us and p99.9_us: the passes dearer than all but 1% and 0.1% of them, where the
// searches for a way come (a search of the whole Board is a few tens of microseconds).
void BM_DecisionsOfFourComputersPerPass(benchmark::State& state) {
    Matches matches;
    using Clock = std::chrono::steady_clock;
    std::vector<double> times;
    for (auto _ : state) {
        Clock::duration deciding{};
        stampPlayers();
        drawWindows();
        if (++blinkPhase > BLINK_PHASES) blinkPhase = 1;
        for (pollIndex = 1; pollIndex <= POLLS_PER_PASS; ++pollIndex) {
            keyPressed.clear();
            for (int p = 1; p <= playerCount; ++p) {
                if (!isAlive(p)) continue;
                const Clock::time_point start = Clock::now();
                const int action = computerAction(p);
                deciding += Clock::now() - start;
                if (action != ACTION_NONE) performAction(p, action);
            }
        }
        moveBullets();
        playMusic(CUE_PASS_REST);
        tickItemSpawner();
        if (orb.direction != DIR_NONE) {
            if (orb.delay > ORB_DELAY_LOWEST) --orb.delay;
            orbStep();
        }
        if (matchOverCountdown > 0) matches.next();
        const double seconds = std::chrono::duration<double>(deciding).count();
        times.push_back(seconds);
        state.SetIterationTime(seconds);
    }
    state.counters["matches"] = matches.played;
    std::sort(times.begin(), times.end());
    if (!times.empty()) {
        state.counters["p99_us"] = times[times.size() * 99 / 100] * 1e6;
        state.counters["p99.9_us"] = times[times.size() * 999 / 1000] * 1e6;
    }
}
BENCHMARK(BM_DecisionsOfFourComputersPerPass)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(3.0);

// Whole passes as the game runs them, four computers playing.
void BM_FourComputersHeadless(benchmark::State& state) {
    Matches matches;
    for (auto _ : state) {
        runPass();
        if (matchOverCountdown > 0) matches.next();
    }
    state.counters["passes/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["matches"] = matches.played;
}
BENCHMARK(BM_FourComputersHeadless)->Unit(benchmark::kMicrosecond)->MinTime(3.0);

}  // namespace
}  // namespace zandrovia

BENCHMARK_MAIN();
