// SPDX-License-Identifier: GPL-2.0-or-later
// The square-wave synthesiser: band-limited harmonics, edge ramps, speaker filters.
#include "console/media/synth.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace zandrovia {

namespace {

constexpr int MAX_HARMONICS = 512;          // odd harmonics 1, 3, 5 ...: enough down to 18 Hz
constexpr double RAMP_STEP = 1.0 / (SYNTH_RAMP_SECONDS * SAMPLE_RATE);
constexpr double QUIET = 1e-7;              // filter state below this counts as silence

// Robert Bristow-Johnson's second-order Butterworth sections.
Biquad butterworth(double cutoff, bool highPass) {
    double w = 2 * std::numbers::pi * cutoff / SAMPLE_RATE;
    double alpha = std::sin(w) / std::sqrt(2.0);
    double c = std::cos(w);
    double a0 = 1 + alpha;
    Biquad f;
    if (highPass) {
        f.b0 = (1 + c) / 2 / a0;
        f.b1 = -(1 + c) / a0;
    } else {
        f.b0 = (1 - c) / 2 / a0;
        f.b1 = (1 - c) / a0;
    }
    f.b2 = f.b0;
    f.a1 = -2 * c / a0;
    f.a2 = (1 - alpha) / a0;
    return f;
}

inline double filter(Biquad& f, double x) {
    double y = f.b0 * x + f.z1;
    f.z1 = f.b1 * x - f.a1 * y + f.z2;
    f.z2 = f.b2 * x - f.a2 * y;
    return y;
}

bool quiet(const Biquad& f) { return std::abs(f.z1) < QUIET && std::abs(f.z2) < QUIET; }

struct OddReciprocals {
    double value[MAX_HARMONICS];
    OddReciprocals() {
        for (int i = 0; i < MAX_HARMONICS; ++i) value[i] = 1.0 / (2 * i + 1);
    }
};
const OddReciprocals ODD_RECIPROCALS;

// The Fourier series of a square wave of amplitude 1, cut off before it could alias.
double square(double phase, int harmonics) {
    if (harmonics == 0) return 0;  // even the fundamental would alias
    double s = std::sin(phase);
    double twoCos2 = 2 * std::cos(2 * phase);
    double previous = -s, current = s, sum = s;  // sin(-x), sin(x)
    for (int i = 1; i < harmonics; ++i) {
        double next = twoCos2 * current - previous;  // sin((k + 2) x) from sin(k x) and sin((k - 2) x)
        previous = current;
        current = next;
        sum += next * ODD_RECIPROCALS.value[i];
    }
    return 4 / std::numbers::pi * sum;
}

int harmonicsOf(double frequency) {
    double top = std::min(SYNTH_TOP_HARMONIC_HZ, 0.45 * SAMPLE_RATE);
    if (!(frequency > 0) || frequency >= top) return 0;
    double count = std::floor((top / frequency - 1) / 2) + 1;  // odd k with k * frequency < top
    return int(std::min<double>(count, MAX_HARMONICS));
}

constexpr int64_t HORIZON = int64_t(SYNTH_HORIZON_SECONDS * SAMPLE_RATE);

// The heap's order: the later note sinks.
bool later(const SynthWaiting& a, const SynthWaiting& b) {
    return a.note.start != b.note.start ? a.note.start > b.note.start : a.order > b.order;
}

// Starts the notes due at the synth's position, the last of them overtaking the others,
// and stops the one sounding when it is over.
void settle(Synth& s) {
    while (!s.waiting.empty() && s.waiting.front().note.start <= s.position) {
        s.current = s.waiting.front().note;
        s.playing = true;
        std::pop_heap(s.waiting.begin(), s.waiting.end(), later);
        s.waiting.pop_back();
    }
    if (s.playing && s.current.end <= s.position) s.playing = false;
}

}  // namespace

Synth::Synth() : highPass(butterworth(SYNTH_HIGH_PASS_HZ, true)), lowPass(butterworth(SYNTH_LOW_PASS_HZ, false)) {
    waiting.reserve(SYNTH_MAX_NOTES);  // the audio thread never allocates
}

void queueSynthNote(Synth& synth, int64_t start, int64_t length, double frequency) {
    if (length <= 0 || !(frequency > 0) || !std::isfinite(frequency)) return;
    if (start > synth.position + HORIZON || synth.waiting.size() >= SYNTH_MAX_NOTES) return;
    // A late note keeps its scheduled end, so the notes after it keep their places.
    int64_t end = start + std::min(length, std::numeric_limits<int64_t>::max() - std::max<int64_t>(start, 0));
    start = std::max(start, synth.position);
    if (end <= start) return;
    synth.waiting.push_back({{start, end, frequency}, synth.arrivals++});
    std::push_heap(synth.waiting.begin(), synth.waiting.end(), later);
}

void renderSynth(Synth& s, float* out, std::size_t count) {
    constexpr int64_t NEVER = std::numeric_limits<int64_t>::max();
    std::size_t done = 0;
    while (done < count) {
        settle(s);
        bool sounding = s.playing;
        int64_t change = NEVER;
        if (sounding) {
            const SynthNote& note = s.current;
            if (s.ramp == 0) s.phase = 0;  // every note out of silence starts alike
            if (note.frequency != s.frequency) {
                s.frequency = note.frequency;
                s.harmonics = harmonicsOf(note.frequency);
            }
            change = note.end;
            if (!s.waiting.empty()) change = std::min(change, s.waiting.front().note.start);
        } else if (!s.waiting.empty()) {
            change = s.waiting.front().note.start;
        }
        std::size_t n = count - done;
        if (change != NEVER && uint64_t(change - s.position) < n) n = std::size_t(change - s.position);

        double step = 2 * std::numbers::pi * s.frequency / SAMPLE_RATE;
        for (std::size_t i = 0; i < n; ++i) {
            if (!sounding && s.ramp == 0 && quiet(s.highPass) && quiet(s.lowPass)) {
                // Checked every sample, so where silence begins never depends on the blocks.
                s.highPass.z1 = s.highPass.z2 = s.lowPass.z1 = s.lowPass.z2 = 0;
                std::fill(out + done + i, out + done + n, 0.0f);
                break;
            }
            double x = 0;
            if (s.ramp > 0 || sounding) {
                double gain = s.ramp * s.ramp * (3 - 2 * s.ramp);  // smoothstep: no corner at either end
                if (gain > 0) x = gain * SYNTH_VOLUME * square(s.phase, s.harmonics);
                s.ramp = sounding ? std::min(1.0, s.ramp + RAMP_STEP) : std::max(0.0, s.ramp - RAMP_STEP);
                s.phase += step;
                if (s.phase >= 2 * std::numbers::pi) s.phase -= 2 * std::numbers::pi;
            }
            double y = filter(s.lowPass, filter(s.highPass, x));
            out[done + i] = float(std::clamp(y, -1.0, 1.0));
        }
        done += n;
        s.position += int64_t(n);
    }
}

bool synthSilent(const Synth& s) {
    return !s.playing && s.waiting.empty() && s.ramp == 0 && quiet(s.highPass) && quiet(s.lowPass);
}

}  // namespace zandrovia
