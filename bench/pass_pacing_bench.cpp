// SPDX-License-Identifier: GPL-2.0-or-later
// Pass pacing in real time on the terminal backend: passes of a real two-player match
// (match_pass.h: runPass() itself, the windows drawn, two polls, the rest "p64" at tempo
// 255), run on a pseudo-terminal, with the length of every pass against the nominal
// rest of 60/255 x 4/64 s. Passes that play a sound cue as well (a coin picked up on
// the way) are longer by the cue and are counted apart.
#include "console/core/core.h"
#include "match/sounds.h"
#include "match_pass.h"
#include "pty.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace zandrovia {
namespace {

constexpr int PASSES = 1500;
constexpr double NOMINAL = 60.0 / 255 * 4 / 64;

struct Figures {
    double median, p99, worst;
    int withCue;
};

// In the child, on the pseudo-terminal: the passes, their lengths through the pipe.
void runPasses(int out, bool walking) {
    char name[] = "pacing", mute[] = "--mute";
    char* argv[] = {name, mute, nullptr};
    openConsole(2, argv);
    bench::startRealMatch(false);
    bench::walkPlayer1To(bench::AMONG_COINS);
    bench::Walker walker;
    std::vector<std::string> played;
    musicLog = &played;
    std::vector<double> lengths;
    int withCue = 0;
    bool lastHadCue = false;
    auto last = std::chrono::steady_clock::now();
    for (int pass = 0; pass <= PASSES; ++pass) {
        auto start = std::chrono::steady_clock::now();
        if (pass > 0) {
            if (lastHadCue) ++withCue;
            else lengths.push_back(std::chrono::duration<double>(start - last).count());
        }
        last = start;
        if (walking) pushKey(walker.nextKey());
        played.clear();
        runPass();
        lastHadCue = played != std::vector<std::string>{CUE_PASS_REST};
    }
    musicLog = nullptr;
    std::sort(lengths.begin(), lengths.end());
    Figures figures{lengths[lengths.size() / 2], lengths[lengths.size() * 99 / 100], lengths.back(), withCue};
    (void)!::write(out, &figures, sizeof figures);
    backend->close(0);
}

void passPacing(benchmark::State& state) {
    bool walking = state.range(0) != 0;
    for (auto _ : state) {
        int pipe[2];
        if (::pipe(pipe) != 0) {
            state.SkipWithError("no pipe");
            return;
        }
        bench::PtyChild child;
        if (!child.start(100, 30, [&] { runPasses(pipe[1], walking); })) {
            state.SkipWithError("no pseudo-terminal");
            return;
        }
        ::close(pipe[1]);
        Figures figures{};
        bool got = ::read(pipe[0], &figures, sizeof figures) == ssize_t(sizeof figures);
        ::close(pipe[0]);
        child.stop();
        if (!got) {
            state.SkipWithError("the passes did not finish");
            return;
        }
        state.counters["nominal_ms"] = NOMINAL * 1e3;
        state.counters["median_ms"] = figures.median * 1e3;
        state.counters["p99_ms"] = figures.p99 * 1e3;
        state.counters["worst_ms"] = figures.worst * 1e3;
        state.counters["median_off_ms"] = (figures.median - NOMINAL) * 1e3;
        state.counters["p99_off_ms"] = (figures.p99 - NOMINAL) * 1e3;
        state.counters["passes_with_a_cue"] = figures.withCue;
    }
}

BENCHMARK(passPacing)->ArgName("walking")->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
}  // namespace zandrovia

BENCHMARK_MAIN();
