// SPDX-License-Identifier: GPL-2.0-or-later
// window_frame.h: the window's picture kept up to date cell by cell.
//
//   WindowFrame frame;
//   FrameChanges changes = updateFrame(frame, display, glyphs, look, fitScreen(w, h));
//   // changes.rects: the parts of frame.fitted to put on the screen again
//
// A software renderer spends most of a refresh fitting, uploading and copying pixels,
// so only the cells that changed are drawn again: a flickering marker costs one cell,
// not the whole window.
#pragma once

#include "console/core/core.h"
#include "console/media/glyphs.h"
#include "console/media/picture.h"

#include <vector>

namespace zandrovia {

struct FrameRect {
    int x, y, width, height;        // in frame.fitted's pixels
};

struct FrameChanges {
    bool all = false;               // the whole of fitted changed (rects holds it)
    std::vector<FrameRect> rects;   // empty: nothing to draw again
};

struct WindowFrame {
    ScreenModel shown;              // what picture and fitted show
    PictureLook look;
    ScreenPlace place{0, 0, 0, 0, -1};
    bool valid = false;             // false: the next update draws everything
    Picture picture;                // the screen at its own size
    Picture fitted;                 // fitted to place.width (and, shrunk, place.height)
};

// Renders and fits again what display shows differently from frame.shown: the cells
// that differ, blinking cells when the blink's phase changed, the cursor's old and new
// cell. Everything when width, palette, nine-dot look or place changed, or !frame.valid.
FrameChanges updateFrame(WindowFrame& frame, const ScreenModel& display, const GlyphSet& glyphs,
                         const PictureLook& look, const ScreenPlace& place);

}  // namespace zandrovia
