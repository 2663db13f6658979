// SPDX-License-Identifier: GPL-2.0-or-later
// synth.h: the speaker's sound as samples, for the audio device and for --wav.
//
// One monophonic square-wave voice, built from its odd harmonics up to the top of the
// audible band (so nothing aliases), ramped in and out over SYNTH_RAMP_SECONDS at every
// note edge (so nothing clicks), then shaped like a PC speaker by a high-pass and a
// low-pass. A note is heard at half amplitude from its start to its end: the ramps
// begin at those moments. A note that starts while another sounds takes over at once,
// so back-to-back notes join without a gap. Whatever it is handed, the queue stays
// small: a note further ahead than SYNTH_HORIZON_SECONDS, or beyond SYNTH_MAX_NOTES
// waiting, is refused, and each note costs O(log SYNTH_MAX_NOTES).
//
//   Synth synth;                                     // silent, at sample 0
//   queueSynthNote(synth, 4410, 22050, 440.0);       // O2 A from 0.1 s, half a second
//   float block[256];
//   renderSynth(synth, block, 256);                  // the next 256 samples, -1..1
#pragma once

#include "console/core/core.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zandrovia {

inline constexpr int SAMPLE_RATE = 44100;
inline constexpr double SYNTH_RAMP_SECONDS = 0.002;     // fade in and out at every note edge
inline constexpr double SYNTH_VOLUME = 0.18;            // amplitude of the square, full scale 1
inline constexpr double SYNTH_HIGH_PASS_HZ = 120;       // the speaker's cone loses the bass
inline constexpr double SYNTH_LOW_PASS_HZ = 4500;       // and the treble
inline constexpr double SYNTH_TOP_HARMONIC_HZ = 18000;  // no harmonic above this is made
// The game's music queues at most 1.5 s ahead (a whole string at once, the last note of
// the longest) and 32 notes; online, a server can send anything.
inline constexpr double SYNTH_HORIZON_SECONDS = 8;      // a note may start this far past the stream at most
inline constexpr std::size_t SYNTH_MAX_NOTES = 1024;    // notes waiting to start, at most

struct SynthNote {
    int64_t start;          // sample position of its start
    int64_t end;            // sample position where it stops sounding
    double frequency;       // Hz
};

struct Biquad {
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    double z1 = 0, z2 = 0;
};

struct SynthWaiting {
    SynthNote note;
    uint64_t order;         // of arrival: notes with one start sound in the order they came
};

struct Synth {
    SynthNote current{};            // the note sounding, while playing
    bool playing = false;
    std::vector<SynthWaiting> waiting;  // notes yet to start: a heap, the earliest on top
    uint64_t arrivals = 0;          // notes ever queued
    int64_t position = 0;           // sample position of the next sample rendered
    double phase = 0;               // radians into the current period
    double frequency = 0;           // of the note sounding or fading out
    int harmonics = 0;              // odd harmonics of that frequency that are made
    double ramp = 0;                // 0 silent .. 1 full, moves by one ramp per SYNTH_RAMP_SECONDS
    Biquad highPass, lowPass;
    Synth();
};

// Adds a note, in samples. A start already rendered becomes the next sample (the end
// stays where it was due); a note may come before queued ones. Refused when it starts
// more than SYNTH_HORIZON_SECONDS after position or SYNTH_MAX_NOTES are waiting.
void queueSynthNote(Synth& synth, int64_t start, int64_t length, double frequency);
// Renders the next count samples, every one within -1..1.
void renderSynth(Synth& synth, float* out, std::size_t count);
// Whether the notes and their tails have all been rendered: from here on only silence.
bool synthSilent(const Synth& synth);

// Writes every note, at its start time (0 = the backend's time 0), to a mono 16-bit
// 44.1 kHz WAV file; false and error set when the file cannot be written.
bool writeWav(const std::string& path, const std::vector<Note>& notes, std::string& error);

}  // namespace zandrovia
