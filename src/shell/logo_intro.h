// SPDX-License-Identifier: GPL-2.0-or-later
// logo_intro.h: the animated Quorvent logo shown once at start-up.
#pragma once

namespace zandrovia {

// Keys are dropped while it animates; the maker line at the end gives way to a key or
// to four seconds. Leaves a cleared light-grey-on-black screen, the starting palette
// and music at tempo 120 in quarter notes.
void playLogoIntro();

}  // namespace zandrovia
