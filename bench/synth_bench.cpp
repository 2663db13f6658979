// SPDX-License-Identifier: GPL-2.0-or-later
// The synthesiser's cost: an audio callback must take a small share of its block's
// duration, --wav of a long run must not take long, and a flood of notes from a hostile
// server must cost little per note however long it lasts.
#include "console/media/audio.h"
#include "console/media/synth.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace zandrovia {
namespace {

// One 256-frame block (5.8 ms of sound) of a held note; "realtime" is how many times
// faster than the sound plays the block is rendered.
void BM_CallbackBlock(benchmark::State& state) {
    double hz = double(state.range(0));
    Synth synth;
    float block[256];
    int64_t queuedUntil = 0;
    for (auto _ : state) {
        if (synth.position + 256 >= queuedUntil) {
            queueSynthNote(synth, synth.position, SAMPLE_RATE, hz);
            queuedUntil = synth.position + SAMPLE_RATE;
        }
        renderSynth(synth, block, 256);
        benchmark::DoNotOptimize(block);
    }
    state.SetItemsProcessed(state.iterations() * 256);
    state.counters["realtime"] =
        benchmark::Counter(double(state.iterations()) * 256 / SAMPLE_RATE, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CallbackBlock)->Arg(0)->Arg(65)->Arg(440)->Arg(1760);

// Ten minutes of a match: a shot, a wall hit and a pickup every second between rests.
void BM_WavOfTenMinutes(benchmark::State& state) {
    std::vector<Note> notes;
    for (int second = 0; second < 600; ++second) {
        double t = second;
        for (double hz : {523.25, 659.26, 1760.0, 1760.0, 880.0, 987.77, 1046.5})
            notes.push_back({t, 0.0147 * 7 / 8, hz}), t += 0.0147;
    }
    std::string path = "/tmp/zandrovia_synth_bench_" + std::to_string(getpid()) + ".wav", error;
    for (auto _ : state)
        if (!writeWav(path, notes, error)) state.SkipWithError(error.c_str());
    std::remove(path.c_str());
}
BENCHMARK(BM_WavOfTenMinutes)->Unit(benchmark::kMillisecond);

// A flood as a server could send it: count notes at random starts within spread seconds
// of ahead seconds from now, a block rendered after every 64 of them, as the audio
// callback would. "per_note" is the time a note costs, queueing and its share of blocks.
void BM_FloodOfNotes(benchmark::State& state, double ahead, double spread) {
    const int64_t count = state.range(0);
    float block[256];
    for (auto _ : state) {
        Synth synth;
        uint32_t random = 1;
        for (int64_t i = 0; i < count; ++i) {
            random = random * 1664525u + 1013904223u;
            double at = ahead + spread * (random >> 8) / double(1u << 24);
            queueSynthNote(synth, synth.position + int64_t(at * SAMPLE_RATE), 441, 440);
            if (i % 64 == 63) renderSynth(synth, block, 256);
        }
        benchmark::DoNotOptimize(block);
    }
    state.counters["per_note"] = benchmark::Counter(double(state.iterations() * count),
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
// About 24 days ahead, the furthest a 32-bit millisecond offset reaches, in no order.
BENCHMARK_CAPTURE(BM_FloodOfNotes, weeks_ahead, 2.1e6, 86400.0)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
// Within the next four seconds, in no order.
BENCHMARK_CAPTURE(BM_FloodOfNotes, seconds_ahead, 0.0, 4.0)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The same flood through the audio device's hand-off (SDL's dummy driver, whose callback
// takes the notes every 5.8 ms as a sound card's would), weeks ahead.
double deviceClock() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void BM_FloodThroughTheDevice(benchmark::State& state) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (!openAudio(deviceClock)) {
        state.SkipWithError("no audio device, not even SDL's dummy one");
        return;
    }
    const int64_t count = state.range(0);
    uint32_t random = 1;
    for (auto _ : state)
        for (int64_t i = 0; i < count; ++i) {
            random = random * 1664525u + 1013904223u;
            audioSound(Note{deviceClock() + 2.1e6 + 86400.0 * (random >> 8) / double(1u << 24), 0.01, 440});
        }
    closeAudio();
    state.counters["per_note"] = benchmark::Counter(double(state.iterations() * count),
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FloodThroughTheDevice)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zandrovia

BENCHMARK_MAIN();
