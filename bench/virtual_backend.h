// virtual_backend.h: a backend on a virtual clock for the benchmarks: music strings
// move the clock by what they would block, busy polls by 1 ms, nothing waits for real.
// shownBenchBackend shows a display: benchPresentHook sees every refresh of its clock.
#pragma once

#include "console/core/core.h"

namespace zandrovia {

inline double benchNow = 0;
inline void (*benchPresentHook)(const ScreenModel& display) = nullptr;

// Shows nothing, as the headless runner: no display clock.
inline const Backend benchBackend = {
    "bench",
    [] { return true; },
    nullptr,
    [](double until) { if (until > benchNow) benchNow = until; },
    [] { return benchNow; },
    [](const Note&) {},
    [] { return 43200 + benchNow; },
    [](int status) { return status; },
    nullptr,
    0.001,
};

// The same with a display, presented on the core's clock to benchPresentHook.
inline const Backend shownBenchBackend = [] {
    Backend shown = benchBackend;
    shown.name = "bench-shown";
    shown.present = [](const ScreenModel& display) { if (benchPresentHook) benchPresentHook(display); };
    return shown;
}();

}  // namespace zandrovia
