// Bytes the terminal renderer sends per pass of a two-player match: the match idle
// (only the coins change colour), player 1 walking a step every pass (the view
// scrolls), and a full repaint of the whole screen every pass for comparison.
#include "console/terminal.h"
#include "match_pass.h"

#include <benchmark/benchmark.h>

namespace zandrovia {
namespace {

enum class Kind { Idle, Walking, FullRepaint };

void passBytes(benchmark::State& state, Kind kind, ColourMode mode) {
    resetScreenModel();
    bench::MatchPass match;
    TerminalScreen view;
    view.configure({120, 40, mode, true});
    match.run(false);
    view.render(screen);
    double bytes = 0, largest = 0;
    for (auto _ : state) {
        match.run(kind == Kind::Walking);
        if (kind == Kind::FullRepaint) view.invalidate();
        std::size_t sent = view.render(screen).size();
        bytes += double(sent);
        if (double(sent) > largest) largest = double(sent);
    }
    state.counters["bytes_per_pass"] = benchmark::Counter(bytes, benchmark::Counter::kAvgIterations);
    state.counters["largest_pass"] = largest;
}

// 13 passes a round, so that every blink phase counts the same.
#define PASS_BENCH(kind, mode)                                                                     \
    BENCHMARK_CAPTURE(passBytes, kind##_##mode, Kind::kind, ColourMode::mode)->Iterations(13 * 200)

PASS_BENCH(Idle, TrueColour);
PASS_BENCH(Idle, Cube256);
PASS_BENCH(Idle, Ansi16);
PASS_BENCH(Walking, TrueColour);
PASS_BENCH(Walking, Cube256);
PASS_BENCH(Walking, Ansi16);
PASS_BENCH(FullRepaint, TrueColour);
PASS_BENCH(FullRepaint, Cube256);
PASS_BENCH(FullRepaint, Ansi16);

}  // namespace
}  // namespace zandrovia

BENCHMARK_MAIN();
