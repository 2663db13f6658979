// The speaker through SDL2 audio (being written): silent until it lands.
#include "console/audio.h"

namespace zandrovia {

bool openAudio(double (*)()) { return false; }
void audioSound(const Note&) {}
void closeAudio() {}

}  // namespace zandrovia
