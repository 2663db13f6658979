// SPDX-License-Identifier: GPL-2.0-or-later
// Key to screen on the terminal backend: a real two-player match (match_pass.h) on a
// pseudo-terminal; this process types Right and Left into the terminal at moments off
// the beat of the passes, and the game notes when a refresh has written player 1's new
// coordinates to the terminal. The time between the two is what a player waits for a
// step to show, less the terminal's own drawing. Passes that also sound a cue are in
// the figures: they are the game's pace, not the display's.
#include "console/core/core.h"
#include "match_pass.h"
#include "pty.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <vector>

namespace zandrovia {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int KEYS = 300;
constexpr double PASS_MS = 60.0 / 255 * 4 / 64 * 1000;

double msSince(Clock::time_point t) { return std::chrono::duration<double, std::milli>(t.time_since_epoch()).count(); }

// The first coordinates on the screen: player 1's, at the top of the panel.
std::string panel(const ScreenModel& display) {
    for (const auto& row : display.cells) {
        std::string text;
        for (int c = 0; c < display.width; ++c) text += char(row[c].code);
        if (std::size_t at = text.find("X="); at != std::string::npos) return text.substr(at, 10);
    }
    return "";
}

// In the child: the terminal backend, its refreshes watched; the times at which a
// refresh showed new coordinates go through the pipe once this process says stop.
const Backend* terminal = nullptr;
Backend watched{};
std::vector<double> changes;
std::string lastPanel;

bool told(int stop) {
    pollfd p{stop, POLLIN, 0};
    return ::poll(&p, 1, 0) > 0;
}

void runMatch(int ready, int stop, int out) {
    ::setenv("TERM", "xterm-256color", 1);
    char name[] = "latency", mute[] = "--mute";
    char* argv[] = {name, mute, nullptr};
    openConsole(2, argv);
    terminal = backend;
    watched = *backend;
    watched.present = [](const ScreenModel& display) {
        terminal->present(display);
        std::string now = panel(display);
        if (now != lastPanel && !lastPanel.empty()) changes.push_back(msSince(Clock::now()));
        lastPanel = now;
    };
    backend = &watched;
    bench::startRealMatch(false);
    bench::walkPlayer1To(bench::AMONG_COINS);  // open floor on both sides
    (void)!::write(ready, "r", 1);
    while (!told(stop)) runPass();
    (void)!::write(out, changes.data(), changes.size() * sizeof(double));
    backend->close(0);
}

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, std::size_t(p * double(v.size())))];
}

void keyToScreen(benchmark::State& state) {
    for (auto _ : state) {
        int ready[2], stop[2], out[2];
        if (::pipe(ready) != 0 || ::pipe(stop) != 0 || ::pipe(out) != 0) return state.SkipWithError("no pipe");
        bench::PtyChild child;
        if (!child.start(100, 30, [&] { runMatch(ready[1], stop[0], out[1]); }))
            return state.SkipWithError("no pseudo-terminal");
        ::close(ready[1]);
        ::close(stop[0]);
        ::close(out[1]);
        char byte;
        if (::read(ready[0], &byte, 1) != 1) return state.SkipWithError("the match did not start");
        ::usleep(500 * 1000);
        std::vector<double> sent;
        for (int i = 0; i < KEYS; ++i) {
            sent.push_back(msSince(Clock::now()));
            child.send(i % 2 ? "\x1b[D" : "\x1b[C");
            ::usleep(useconds_t((60 + (i * 7) % 40) * 1000));  // off the beat of the passes
        }
        ::usleep(100 * 1000);  // the last key's step
        (void)!::write(stop[1], "s", 1);
        ::close(stop[1]);
        std::vector<double> changes;
        double time;
        while (::read(out[0], &time, sizeof time) == ssize_t(sizeof time)) changes.push_back(time);
        ::close(ready[0]);
        ::close(out[0]);
        child.stop();
        // Each key's step: the first change after it, if it came before the next key.
        std::vector<double> latencies;
        for (std::size_t i = 0; i < sent.size(); ++i) {
            auto next = std::upper_bound(changes.begin(), changes.end(), sent[i]);
            double limit = i + 1 < sent.size() ? sent[i + 1] : sent[i] + 1000;
            if (next != changes.end() && *next < limit) latencies.push_back(*next - sent[i]);
        }
        if (latencies.size() < KEYS / 2) return state.SkipWithError("too few keys moved player 1");
        state.counters["samples"] = double(latencies.size());
        state.counters["median_ms"] = percentile(latencies, 0.5);
        state.counters["p99_ms"] = percentile(latencies, 0.99);
        state.counters["pass_ms"] = PASS_MS;
    }
}

BENCHMARK(keyToScreen)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
}  // namespace zandrovia

BENCHMARK_MAIN();
