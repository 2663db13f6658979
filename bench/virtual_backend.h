// virtual_backend.h: a backend on a virtual clock for the benchmarks: music strings
// move the clock by what they would block, busy polls by 1 ms, nothing waits for real.
// benchPresentHook, when set, sees every presentation (and every wait on music).
#pragma once

#include "console/core/core.h"

namespace zandrovia {

inline double benchNow = 0;
inline void (*benchPresentHook)() = nullptr;

inline const Backend benchBackend = {
    "bench",
    [] { return true; },
    [] { if (benchPresentHook) benchPresentHook(); },
    [] {},
    [] { benchNow += 0.001; },
    [] { return benchNow; },
    [](double t) {
        if (benchPresentHook) benchPresentHook();
        if (t > benchNow) benchNow = t;
    },
    [](const Note&) {},
    [] { return 43200 + benchNow; },
    [](int status) { return status; },
};

}  // namespace zandrovia
