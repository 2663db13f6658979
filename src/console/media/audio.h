// SPDX-License-Identifier: GPL-2.0-or-later
// audio.h: the speaker through SDL2's audio device, for the terminal and window backends.
//
//   if (!options.mute) openAudio(terminalNow);   // at open; false: play on in silence
//   audioSound(note);                            // from the backend's sound()
//   closeAudio();                                // at close, before SDL_Quit
//
// Every function is called from the game's thread. Timing never depends on the device.
#pragma once

#include "console/core/core.h"

namespace zandrovia {

// Opens the default audio device (SDL_INIT_AUDIO only, so it sits beside a window's
// video). now is the backend's clock, the time base of Note::start. False (and
// silence) when there is no device or no SDL2; true again when it is open already.
bool openAudio(double (*now)());
// Sounds the note from note.start (at once if that has passed) until its scheduled end,
// about 12 ms behind the clock plus the device's own latency; nothing when closed, when
// the note is over already or when it starts more than SYNTH_HORIZON_SECONDS from now.
void audioSound(const Note& note);
// Stops the sound and releases the device; harmless when not open.
void closeAudio();

}  // namespace zandrovia
