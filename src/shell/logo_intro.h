// logo_intro.h: the maker's animated logo.
#pragma once

namespace zandrovia {

// Called once by the program flow, after the language choice. Keys pressed during the
// animation are thrown away; the closing maker line ends after four seconds or on a
// key. Returns with the screen cleared in light grey on black, the palette as at start
// and the tempo at 120 with quarter notes.
void playLogoIntro();

}  // namespace zandrovia
