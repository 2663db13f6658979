// SPDX-License-Identifier: GPL-2.0-or-later
// The window's picture brought up to date by the cells that changed.
#include "console/window/window_frame.h"

#include <cstring>

namespace zandrovia {

namespace {

// Changed cells closer than this are drawn as one run: fewer, slightly wider copies.
constexpr int RUN_GAP = 3;

// A change of x or y alone counts too: the fitted pixels stay the same, but the picture and its
// border land elsewhere in the window.
bool samePlace(const ScreenPlace& a, const ScreenPlace& b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height && a.scale == b.scale;
}

// Stores display, look and place along with the pixels, because the next updateFrame compares
// against them. The rectangle is read after fitPicture, so it has the new fitted size.
FrameChanges redrawAll(WindowFrame& frame, const ScreenModel& display, const GlyphSet& glyphs, const PictureLook& look,
                       const ScreenPlace& place) {
    renderScreen(display, glyphs, look, frame.picture);
    fitPicture(frame.picture, place, frame.fitted);
    frame.shown = display;
    frame.look = look;
    frame.place = place;
    frame.valid = true;
    return {true, {{0, 0, frame.fitted.width, frame.fitted.height}}};
}

}  // namespace

FrameChanges updateFrame(WindowFrame& frame, const ScreenModel& display, const GlyphSet& glyphs,
                         const PictureLook& look, const ScreenPlace& place) {
    const ScreenModel& shown = frame.shown;
    if (!frame.valid || display.width != shown.width || look.nineDot != frame.look.nineDot ||
        !samePlace(place, frame.place) || std::memcmp(display.palette, shown.palette, sizeof display.palette) != 0)
        return redrawAll(frame, display, glyphs, look, place);

    CellMarks changed = {};
    markChangedCells(shown, frame.look, display, look, changed);
    bool any = false;

    FrameChanges changes;
    // A 40-column cell is twice as wide, so both widths fill the same picture.
    const int cellWidth = frame.picture.width / SCREEN_MAX_COLUMNS * (display.width == 40 ? 2 : 1);
    const bool shrunk = place.scale <= 0;
    for (int row = 0; row < SCREEN_ROWS; ++row) {
        for (int column = 0; column < display.width;) {
            if (!changed[row][column]) {
                ++column;
                continue;
            }
            int end = column + 1, gap = 0;
            // end moves only past changed cells, so a run never trails unchanged ones. With
            // columns 5 and 8 changed, the two between are bridged and the run is 5 to 9
            // (exclusive); with 5 and 9, three unchanged cells end it at 6.
            for (int next = end; next < display.width && gap < RUN_GAP; ++next) {
                if (changed[row][next]) end = next + 1, gap = 0;
                else ++gap;
            }
            renderCells(display, glyphs, look, row, column, end, frame.picture);
            any = true;
            if (!shrunk) {
                const int top = row * GLYPH_HEIGHT;
                // Needs the cells already rendered into picture. The span it returns, not the cell
                // edges, gives the rectangle's x and width in fitted; lines stay unscaled there.
                const Span across = fitPictureArea(frame.picture, place, frame.fitted, top, top + GLYPH_HEIGHT,
                                                   column * cellWidth, end * cellWidth);
                changes.rects.push_back({across.first, top, across.end - across.first, GLYPH_HEIGHT});
            }
            column = end;
        }
    }
    // Only after marking, since shown refers to this same model. place needs no storing: it was
    // equal above.
    frame.shown = display;
    frame.look = look;
    if (!any) return changes;
    if (shrunk) {  // every output line mixes picture lines: refit it whole
        fitPicture(frame.picture, place, frame.fitted);
        return {true, {{0, 0, frame.fitted.width, frame.fitted.height}}};
    }
    return changes;
}

}  // namespace zandrovia
