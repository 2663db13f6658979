// SPDX-License-Identifier: GPL-2.0-or-later
// virtual_run.h: where the benchmarks that play matches without a display start: the
// virtual clock's backend with a fresh screen model, music state and key buffer, no
// music log, English, the Orb and Full-E on and the default keys.
//
//   startVirtualRun();
//   seedRandom(7); ... setUpMatch(); runPass();
#pragma once

#include "console/core/core.h"
#include "console/headless/virtual_clock.h"
#include "keys/bindings.h"
#include "match/state.h"

namespace zandrovia::bench {

inline void startVirtualRun() {
    backend = &virtualClockBackend;
    startVirtualClock();
    resetScreenModel();
    resetMusic();
    clearKeyBuffer();
    musicLog = nullptr;
    language = 1;
    orbOption = 1;
    fullEOption = 1;
    setDefaultBindings();
}

}  // namespace zandrovia::bench
