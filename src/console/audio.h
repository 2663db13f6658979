// audio.h: the speaker through SDL2's audio device, for the terminal and window backends.
#pragma once

#include "console/core.h"

namespace zandrovia {

// Opens the default audio device (SDL_INIT_AUDIO only). now is the backend's clock, the
// time base of Note::start. False (and silence) when there is no device or no SDL2;
// timing never depends on it.
bool openAudio(double (*now)());
void audioSound(const Note& note);  // sounds the note at note.start; nothing when closed
void closeAudio();

}  // namespace zandrovia
