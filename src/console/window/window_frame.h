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

// A run of cells as fitted once: its picture pixels (with the columns beside it that
// the fitting's edges take) and what they fitted to.
struct FittedRun {
    int top = -1, firstX = 0, endX = 0, from = 0, to = 0;  // the run's place and the widths fitted between
    int left = 0, right = 0;                               // the picture columns kept
    std::vector<uint32_t> picture, fitted;                 // GLYPH_HEIGHT lines each
    Span across{0, 0};
};

struct WindowFrame {
    ScreenModel shown;              // what picture and fitted show
    PictureLook look;
    ScreenPlace place{0, 0, 0, 0, -1};
    bool valid = false;             // false: the next update draws everything
    Picture picture;                // the screen at its own size
    Picture fitted;                 // fitted to place.width (and, shrunk, place.height)
    std::vector<FittedRun> runs;    // the last runs fitted, to take again when drawn again alike
    std::size_t nextRun = 0;
};

// Renders and fits again what display shows differently from frame.shown: the cells
// that differ, blinking cells when the blink's phase changed, the cursor's old and new
// cell. Everything when width, palette, nine-dot look or place changed, or !frame.valid.
FrameChanges updateFrame(WindowFrame& frame, const ScreenModel& display, const GlyphSet& glyphs,
                         const PictureLook& look, const ScreenPlace& place);

}  // namespace zandrovia
