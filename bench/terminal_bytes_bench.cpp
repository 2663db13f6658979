// SPDX-License-Identifier: GPL-2.0-or-later
// Bytes the terminal renderer sends per pass of a real two-player match (match_pass.h):
// the match idle on the start cells (no coin in view), idle with player 1 among coins
// (only their colour changes), the same with the Orb roaming, player 1 walking a step
// every pass from its start cell (the view scrolls, the panel's position changes), and
// for comparison every window cell, then the whole screen, repainted every pass. The
// passes run on virtual time; the screen is rendered wherever the core presents it (on
// its display clock, checked at every poll and wait), so the bytes are those a terminal
// would get.
#include "console/headless/virtual_clock.h"
#include "console/terminal/terminal.h"
#include "match_pass.h"

#include <benchmark/benchmark.h>

namespace zandrovia {
namespace {

// What the terminal would get -------------------------------------------------
TerminalScreen* view = nullptr;
std::size_t bytesSent = 0;

void countPresentedBytes(const ScreenModel& display) {
    if (view) bytesSent += view->render(display).size();
}

// The passes ------------------------------------------------------------------
enum class Kind { IdleAtStart, Idle, IdleOrb, Walking, WindowRepaint, FullRepaint };

// Makes the renderer believe every window cell shows another glyph, so that the pass
// that follows sends all of them again, as a renderer that kept no shadow would.
void forgetWindows(TerminalScreen& terminal) {
    static ScreenModel other;
    other = screen;
    other.version = ~screen.version;
    for (int p = 1; p <= playerCount; ++p) {
        const WindowPlace place = windowPlace(playerCount, p);
        for (int r = place.top; r < place.top + WINDOW_ROWS; ++r)
            for (int c = place.left; c <= place.left + 2 * place.halfWidth; ++c) other.cells[r - 1][c - 1].code ^= 1;
    }
    terminal.render(other);
}

void passBytes(benchmark::State& state, Kind kind, ColourMode mode) {
    backend = &virtualClockShownBackend;
    startVirtualClock();
    virtualClock.present = countPresentedBytes;
    resetWaiting();
    resetScreenModel();
    resetMusic();
    clearKeyBuffer();
    musicLog = nullptr;
    TerminalScreen terminal;
    terminal.configure({120, 40, mode, true});
    view = &terminal;
    bench::startRealMatch(kind == Kind::IdleOrb);
    if (kind != Kind::Walking && kind != Kind::IdleAtStart) bench::walkPlayer1To(bench::AMONG_COINS);
    runPass();  // the first pass replaces the intro's filled windows with the Board
    bench::Walker walker;
    double bytes = 0, largest = 0, steps = 0;
    for (auto _ : state) {
        const Player before = players[1];
        if (kind == Kind::Walking) pushKey(walker.nextKey());
        if (kind == Kind::WindowRepaint) forgetWindows(terminal);
        if (kind == Kind::FullRepaint) terminal.invalidate();
        bytesSent = 0;
        if (runPass()) {
            state.SkipWithError("the match ended");
            break;
        }
        bytes += double(bytesSent);
        if (double(bytesSent) > largest) largest = double(bytesSent);
        steps += players[1].row != before.row || players[1].column != before.column;
    }
    view = nullptr;
    state.counters["bytes_per_pass"] = benchmark::Counter(bytes, benchmark::Counter::kAvgIterations);
    state.counters["largest_pass"] = largest;
    state.counters["steps_of_player_1"] = steps;
}

// 13 passes a round, so that every blink phase counts the same.
#define PASS_BENCH(kind, mode) \
    BENCHMARK_CAPTURE(passBytes, kind##_##mode, Kind::kind, ColourMode::mode)->Iterations(13 * 200)

PASS_BENCH(IdleAtStart, TrueColour);
PASS_BENCH(Idle, TrueColour);
PASS_BENCH(Idle, Cube256);
PASS_BENCH(Idle, Ansi16);
PASS_BENCH(IdleOrb, TrueColour);
PASS_BENCH(IdleOrb, Cube256);
PASS_BENCH(IdleOrb, Ansi16);
PASS_BENCH(Walking, TrueColour);
PASS_BENCH(Walking, Cube256);
PASS_BENCH(Walking, Ansi16);
PASS_BENCH(WindowRepaint, TrueColour);
PASS_BENCH(WindowRepaint, Cube256);
PASS_BENCH(WindowRepaint, Ansi16);
PASS_BENCH(FullRepaint, TrueColour);
PASS_BENCH(FullRepaint, Cube256);
PASS_BENCH(FullRepaint, Ansi16);

}  // namespace
}  // namespace zandrovia

BENCHMARK_MAIN();
