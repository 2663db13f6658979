// The synthesiser's cost: an audio callback must take a small share of its block's
// duration, and --wav of a long run must not take long.
#include "console/media/synth.h"

#include <benchmark/benchmark.h>

#include <cstdio>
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
    state.counters["realtime"] = benchmark::Counter(double(state.iterations()) * 256 / SAMPLE_RATE,
                                                    benchmark::Counter::kIsRate);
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

}  // namespace
}  // namespace zandrovia

BENCHMARK_MAIN();
