// synth.h: the speaker's sound as samples, for the audio device and for --wav.
#pragma once

#include "console/core.h"

#include <string>
#include <vector>

namespace zandrovia {

inline constexpr int SAMPLE_RATE = 44100;

// Writes every note, at its start time, to a mono 16-bit 44.1 kHz WAV file; false and
// error set when the file cannot be written.
bool writeWav(const std::string& path, const std::vector<Note>& notes, std::string& error);

}  // namespace zandrovia
