// SPDX-License-Identifier: GPL-2.0-or-later
// The window's cost per changed frame: fitting the screen picture to the window's width
// (and, shrunk, its height). A frame of a match must leave most of a 55 ms tick free, even
// full screen on a 4K display.
#include "console/media/picture.h"

#include <benchmark/benchmark.h>

namespace zandrovia {
namespace {

void BM_FitPicture(benchmark::State& state) {
    const int width = int(state.range(0)), height = int(state.range(1)), dots = int(state.range(2));
    Picture picture;
    picture.width = 80 * dots;
    picture.height = 400;
    picture.pixels.resize(std::size_t(picture.width) * picture.height);
    for (std::size_t i = 0; i < picture.pixels.size(); ++i) picture.pixels[i] = (i * 2654435761u) & 0xFFFFFF;
    const ScreenPlace place = fitScreen(width, height);
    Picture fitted;
    for (auto _ : state) {
        fitPicture(picture, place, fitted);
        benchmark::DoNotOptimize(fitted.pixels.data());
    }
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FitPicture)
    ->Args({1067, 800, 8})
    ->Args({1920, 1080, 8})
    ->Args({1920, 1080, 9})
    ->Args({3840, 2160, 9})
    ->Args({640, 360, 9})
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zandrovia

BENCHMARK_MAIN();
