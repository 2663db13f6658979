// virtual_backend.h: a backend on a virtual clock for the benchmarks: music strings
// move the clock by what they would block, busy polls by 1 ms, nothing waits for real.
// benchPresentHook, when set, sees every refresh of the display clock.
#pragma once

#include "console/core/core.h"

namespace zandrovia {

inline double benchNow = 0;
inline void (*benchPresentHook)(const ScreenModel& display) = nullptr;

inline const Backend benchBackend = {
    "bench",
    [] { return true; },
    [](const ScreenModel& display) { if (benchPresentHook) benchPresentHook(display); },
    [](double until) { if (until > benchNow) benchNow = until; },
    [] { return benchNow; },
    [](const Note&) {},
    [] { return 43200 + benchNow; },
    [](int status) { return status; },
    nullptr,
    0.001,
};

}  // namespace zandrovia
