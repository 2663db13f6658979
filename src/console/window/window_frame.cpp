// SPDX-License-Identifier: GPL-2.0-or-later
// The window's picture brought up to date by the cells that changed.
#include "console/window/window_frame.h"

#include <algorithm>
#include <cstring>

namespace zandrovia {

namespace {

// Changed cells closer than this are drawn as one run: fewer, slightly wider copies.
constexpr int RUN_GAP = 3;

// A run drawn again as it was a little before (the exit question's prompt going
// through its colours, a flickering marker) takes the pixels it fitted to then.
constexpr std::size_t FITTED_RUNS = 16;

bool samePixels(const Picture& picture, const FittedRun& run) {
    const std::size_t width = std::size_t(run.right - run.left);
    for (int y = 0; y < GLYPH_HEIGHT; ++y)
        if (std::memcmp(&picture.pixels[std::size_t(run.top + y) * picture.width + run.left], &run.picture[y * width],
                        width * 4) != 0)
            return false;
    return true;
}

// Copies GLYPH_HEIGHT lines of width pixels between a picture at (x, top) and a block.
void copyLines(Picture& picture, int top, int x, std::size_t width, uint32_t* block, bool intoBlock) {
    for (int y = 0; y < GLYPH_HEIGHT; ++y) {
        uint32_t* line = &picture.pixels[std::size_t(top + y) * picture.width + x];
        if (intoBlock) std::memcpy(&block[y * width], line, width * 4);
        else std::memcpy(line, &block[y * width], width * 4);
    }
}

// Fits picture columns firstX..endX-1 of one row of cells, or takes what they fitted to before.
Span fitRun(WindowFrame& frame, const ScreenPlace& place, int top, int firstX, int endX) {
    Picture& picture = frame.picture;
    // The output pixels at the run's edges take picture columns beside it.
    const int beside = (picture.width + place.width - 1) / place.width + 1;
    const int left = std::max(0, firstX - beside), right = std::min(picture.width, endX + beside);
    for (FittedRun& run : frame.runs)
        if (run.top == top && run.firstX == firstX && run.endX == endX && run.from == picture.width &&
            run.to == place.width && samePixels(picture, run)) {
            copyLines(frame.fitted, top, run.across.first, std::size_t(run.across.end - run.across.first),
                      run.fitted.data(), false);
            return run.across;
        }
    const Span across = fitPictureArea(picture, place, frame.fitted, top, top + GLYPH_HEIGHT, firstX, endX);
    if (frame.runs.size() < FITTED_RUNS) frame.runs.emplace_back();
    FittedRun& run = frame.runs[frame.nextRun++ % frame.runs.size()];
    run = {top,   firstX, endX, picture.width, place.width, left, right, std::move(run.picture), std::move(run.fitted),
           across};
    run.picture.resize(std::size_t(right - left) * GLYPH_HEIGHT);
    run.fitted.resize(std::size_t(across.end - across.first) * GLYPH_HEIGHT);
    copyLines(picture, top, left, std::size_t(right - left), run.picture.data(), true);
    copyLines(frame.fitted, top, across.first, std::size_t(across.end - across.first), run.fitted.data(), true);
    return across;
}

bool samePlace(const ScreenPlace& a, const ScreenPlace& b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height && a.scale == b.scale;
}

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
    const int cellWidth = frame.picture.width / SCREEN_MAX_COLUMNS * (display.width == 40 ? 2 : 1);
    const bool shrunk = place.scale <= 0;
    for (int row = 0; row < SCREEN_ROWS; ++row) {
        for (int column = 0; column < display.width;) {
            if (!changed[row][column]) {
                ++column;
                continue;
            }
            int end = column + 1, gap = 0;
            for (int next = end; next < display.width && gap < RUN_GAP; ++next) {
                if (changed[row][next]) end = next + 1, gap = 0;
                else ++gap;
            }
            renderCells(display, glyphs, look, row, column, end, frame.picture);
            any = true;
            if (!shrunk) {
                const int top = row * GLYPH_HEIGHT;
                const Span across = fitRun(frame, place, top, column * cellWidth, end * cellWidth);
                changes.rects.push_back({across.first, top, across.end - across.first, GLYPH_HEIGHT});
            }
            column = end;
        }
    }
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
