// SPDX-License-Identifier: GPL-2.0-or-later
// The speaker for the page's audio thread: the synthesiser alone, built as a small
// WebAssembly module of its own (speaker.wasm) that the audio worklet runs, so that
// sound never waits for the game's thread.
//
//   speaker_start(currentFrame);                 // the first sample rendered
//   speaker_note(startFrame, frames, 440.0);     // a note, in frames of the audio clock
//   float* block = speaker_render(128);          // the next 128 samples
#if defined(__EMSCRIPTEN__) && defined(ZANDROVIA_SPEAKER)

#include "console/media/synth.h"

#include <emscripten.h>

#include <algorithm>
#include <cmath>

namespace {

constexpr int MAX_BLOCK = 8192;
zandrovia::Synth synth;
float block[MAX_BLOCK];

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE void speaker_start(double frame) { synth.position = int64_t(frame); }

// Rounding a number beyond 64 bits (or not a number) would trap: such notes go first.
// The synthesiser refuses those too far ahead.
EMSCRIPTEN_KEEPALIVE void speaker_note(double start, double frames, double frequency) {
    constexpr double LONGEST = 0x1p52;  // frames, about 3000 years
    if (!(std::abs(start) < LONGEST) || !(frames > 0)) return;
    zandrovia::queueSynthNote(synth, std::llround(start), std::llround(std::min(frames, LONGEST)), frequency);
}

EMSCRIPTEN_KEEPALIVE float* speaker_render(int count) {
    if (count < 0) count = 0;
    if (count > MAX_BLOCK) count = MAX_BLOCK;
    zandrovia::renderSynth(synth, block, std::size_t(count));
    return block;
}
}

#endif
