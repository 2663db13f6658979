// SPDX-License-Identifier: GPL-2.0-or-later
// window_x11_put.h: the window's picture put to X directly, without SDL's present.
//
//   if (openX11Put(window)) ...                 // X11, a TrueColor visual of 0xRRGGBB
//   x11Put(fitted, place, rects, all, border, width, height);
//
// SDL's software renderer ends every present with XSync, a round trip to the X server
// the game's thread waits for: a second wake-up for each picture. Here the pixels go
// through a segment shared with a local server (MIT-SHM) or in the requests themselves
// (XPutImage copies them), are flushed and not waited for.
#pragma once

#include "console/window/window_frame.h"

#include <vector>

struct SDL_Window;

namespace zandrovia {

// False when the window is not on X11 or its visual is not 24 or 32 bits of 0xRRGGBB:
// SDL's own path then. Needs libX11 at build time; without it always false.
bool openX11Put(SDL_Window* window);
void closeX11Put();
// How many pictures went to X this way so far (for tests: which path a present took).
unsigned long x11PutCount();
// Whether the last pictures went through a segment shared with the server (MIT-SHM)
// rather than in the requests; allowX11Shared(false) before openX11Put keeps to the
// latter (for tests of both).
bool x11PutShared();
void allowX11Shared(bool allowed);

// Puts the rectangles of fitted (place.scale > 0) in place, each line scale times, and
// flushes; with all, the whole fitted picture and the border round it in an output of
// width x height. False when the path is not open or the picture is shrunk (scale 0).
bool x11Put(const Picture& fitted, const ScreenPlace& place, const std::vector<FrameRect>& rects, bool all,
            uint32_t border, int width, int height);

}  // namespace zandrovia
