// SPDX-License-Identifier: GPL-2.0-or-later
// The clock of seconds since midnight, in ticks of the PC timer, and the random generator.
#include "console/core/core.h"
#include "console/core/replay.h"

#include <cmath>
#include <cstring>
#include <ctime>

namespace zandrovia {

namespace {

constexpr double TICKS_PER_SECOND = 18.2065;
constexpr double SECONDS_PER_DAY = 86400;
uint64_t randomState = 0x2545F4914F6CDD1DULL;
double startingSeed = 0;   // what seedRandom last started the sequence from

}  // namespace

uint64_t mixBits(uint64_t z) {
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

double clockSeconds() {
    consoleCall();
    double seconds = std::fmod(backend->timeOfDay(), SECONDS_PER_DAY);
    if (seconds < 0) seconds += SECONDS_PER_DAY;
    const double tick = std::floor(seconds * TICKS_PER_SECOND);
    noteClockRead((tick + 1) / TICKS_PER_SECOND - seconds);
    double ticks = passClockTicks(tick);
    double quantised = ticks / TICKS_PER_SECOND;
    return quantised >= SECONDS_PER_DAY ? 0 : quantised;
}

double localTimeOfDay() {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    ::localtime_r(&now.tv_sec, &local);
    return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + now.tv_nsec / 1e9;
}

// --seed replaces whatever the game seeds with, so that a recorded run replays exactly.
void seedRandom(double value) {
    consoleCall();
    if (options.haveSeed) value = options.seed;
    startingSeed = value;
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    randomState = mixBits(bits ^ 0x9E3779B97F4A7C15ULL);
}

double randomSeed() { return startingSeed; }

uint64_t randomGeneratorState() { return randomState; }

double random() {
    consoleCall();
    randomState += 0x9E3779B97F4A7C15ULL;
    return double(mixBits(randomState) >> 40) / 16777216.0;  // 24 bits, like a single-precision real
}

}  // namespace zandrovia
