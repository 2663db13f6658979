// SPDX-License-Identifier: GPL-2.0-or-later
// The renderer from the screen model to pixels, and screen pictures as PNG files.
#include "console/media/picture.h"

#include "console/media/png.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace zandrovia {

// Turns a text screen of character cells into RGB pixels and scales them to an output.
// renderScreen sizes the picture and draws it row by row through renderCells; fitScreen picks the
// 4:3 rectangle, and fitPicture resamples the columns, and the lines too when shrinking, with
// overlap weights that cover computes and mix applies. For partial updates, markChangedCells finds
// the cells, renderCells redraws them and fitPictureArea rescales just the columns they reach, so
// both pictures must already hold a full frame of the same layout.
void renderCells(const ScreenModel& model, const GlyphSet& glyphs, const PictureLook& look, int row, int first, int end,
                 Picture& out) {
    const int dots = look.nineDot ? 9 : 8;
    const int widen = model.width == 40 ? 2 : 1;
    const int cellWidth = dots * widen;
    uint32_t colours[16];
    for (int c = 0; c < 16; ++c) colours[c] = displayRgb(model.palette[c] & 63);
    const int cursorRow = model.cursorRow - 1;
    // A cursor column past the right edge is drawn in the last column: 81 on an 80-column screen
    // gives index 79. cursorCell clamps the same way, so marking and drawing agree on the cell.
    const int cursorColumn = (model.cursorColumn > model.width ? model.width : model.cursorColumn) - 1;

    for (int column = first; column < end; ++column) {
        const ScreenCell cell = model.cells[row][column];
        const uint32_t back = colours[(cell.attr >> 4) & 7];
        // In the hidden phase the foreground becomes the background, so the glyph vanishes while
        // its cell is still painted.
        const uint32_t fore = (cell.attr & 0x80) && !look.blinkShown ? back : colours[cell.attr & 15];
        const bool cursorHere = look.cursorShown && row == cursorRow && column == cursorColumn;
        for (int line = 0; line < GLYPH_HEIGHT; ++line) {
            uint16_t bits = uint16_t(glyphs.rows[cell.code][line]) << 8;  // bit 15: left column
            // The glyph byte fills bits 15 to 8, so 0x100 is the eighth dot and 0x80 the ninth.
            // Without the repeat the ninth dot stays background.
            if (look.nineDot && ninthColumnRepeats(cell.code) && (bits & 0x100)) bits |= 0x80;
            if (cursorHere && line >= CURSOR_FIRST_LINE && line <= CURSOR_LAST_LINE) bits = 0xFFFF;
            uint32_t* p = &out.pixels[std::size_t(row * GLYPH_HEIGHT + line) * out.width + column * cellWidth];
            for (int dot = 0; dot < dots; ++dot) {
                const uint32_t colour = (bits & (0x8000 >> dot)) ? fore : back;
                for (int w = 0; w < widen; ++w) *p++ = colour;
            }
        }
    }
}

namespace {

// The cursor's cell as 0-based row and column; row -1 when it is off the screen or hidden.
void cursorCell(const ScreenModel& m, bool shown, int& row, int& column) {
    // Row -1 alone means no cursor; the column may then hold any number, so callers must test the
    // row before indexing with either.
    row = m.cursorRow - 1;
    column = (m.cursorColumn > m.width ? m.width : m.cursorColumn) - 1;
    if (!shown || row < 0 || row >= SCREEN_ROWS || column < 0 || column >= m.width) row = -1;
}

}  // namespace

bool blinkOn(double t) { return std::fmod(t, BLINK_PERIOD) < BLINK_PERIOD / 2; }

// A now exactly on a phase change counts towards the following one, so the wait never has zero
// length. With now 0.6 the next change is at 0.75: until 0.8 is 0.05 later and is returned, while
// until 1.0 is 0.25 later and gives 0.75.
double blinkWake(double now, double until) {
    const double change = (std::floor(now / BLINK_STEP) + 1) * BLINK_STEP;
    return until - change <= BLINK_MAY_WAIT ? until : change;
}

void markChangedCells(const ScreenModel& shown, const PictureLook& shownLook, const ScreenModel& display,
                      const PictureLook& look, CellMarks& changed) {
    const bool blinkChanged = look.blinkShown != shownLook.blinkShown;
    int oldRow, oldColumn, newRow, newColumn;
    cursorCell(shown, shownLook.cursorShown, oldRow, oldColumn);
    cursorCell(display, look.cursorShown, newRow, newColumn);
    // Two hidden cursors may still differ in column and get in here, but the row tests below then
    // mark nothing.
    if (oldRow != newRow || oldColumn != newColumn) {  // a cursor that stays shows the same
        if (oldRow >= 0) changed[oldRow][oldColumn] = true;
        if (newRow >= 0) changed[newRow][newColumn] = true;
    }
    for (int row = 0; row < SCREEN_ROWS; ++row) {
        // A cheap filter that skips equal rows. It compares the full row, even columns beyond the
        // model's width, so a hit only means that the cells need looking at one by one.
        const bool rowDiffers = std::memcmp(display.cells[row], shown.cells[row], sizeof display.cells[row]) != 0;
        if (!rowDiffers && !blinkChanged) continue;
        for (int column = 0; column < display.width; ++column) {
            const ScreenCell a = display.cells[row][column], b = shown.cells[row][column];
            if (a.code != b.code || a.attr != b.attr || (blinkChanged && (a.attr & 0x80))) changed[row][column] = true;
        }
    }
}

void renderScreen(const ScreenModel& model, const GlyphSet& glyphs, const PictureLook& look, Picture& out) {
    // The width doesn't depend on the model's: 40 columns of doubled dots fill the same 640 pixels
    // as 80 single ones.
    out.width = SCREEN_MAX_COLUMNS * (look.nineDot ? 9 : 8);
    out.height = SCREEN_ROWS * GLYPH_HEIGHT;
    out.pixels.resize(std::size_t(out.width) * out.height);
    for (int row = 0; row < SCREEN_ROWS; ++row) renderCells(model, glyphs, look, row, 0, model.width, out);
}

ScreenPlace fitScreen(int width, int height) {
    constexpr int LINES = SCREEN_ROWS * GLYPH_HEIGHT;
    auto wide = [](int tall) { return (tall * 4 + 1) / 3; };  // 4:3, rounded
    // Starts from the largest whole scale the height allows and lowers it until the width fits
    // too. 1920 x 1080 gives scale 2: 800 lines tall, 1067 across, placed at 426, 140. Scale 0
    // means that not even one output line per picture line fits.
    int scale = height / LINES;
    while (scale > 0 && wide(scale * LINES) > width) --scale;
    // The shrunk case takes the tighter of the two sides, and at least 1, so that later divisions
    // by the place's size have a nonzero divisor.
    int tall = scale > 0 ? scale * LINES : std::max(1, std::min(height, width * 3 / 4));
    int across = std::min(std::max(1, width), wide(tall));
    return {(width - across) / 2, (height - tall) / 2, across, tall, scale};
}

namespace {

// What one output pixel takes from the source pixels it covers: on a common grid where a
// source pixel is `to` units and an output pixel `from` units, the overlaps in units.
// Only output pixels first..end-1 are covered, output pixel first + i at start[i].
struct Cover {
    std::vector<int> start;         // output pixel i takes taps[start[i]] .. taps[start[i + 1] - 1]
    std::vector<int> source, weight;
};

// A negative end means all output pixels. From 3 source pixels to 2 output pixels, pixel 0 takes
// source 0 with weight 2 and source 1 with weight 1; pixel 1 takes source 1 with 1 and source 2
// with 2. The weights of each add up to from.
Cover cover(int from, int to, int first = 0, int end = -1) {
    if (end < 0) end = to;
    Cover c;
    c.start.reserve(end - first + 1);
    for (int x = first; x < end; ++x) {
        c.start.push_back(int(c.source.size()));
        const long long left = (long long)x * from, right = left + from;
        // Begins at the source pixel that holds the left edge and stops before the right one, so
        // every overlap is positive and each output pixel has at least one tap, which mix relies
        // on.
        for (long long i = left / to; i * to < right; ++i) {
            const long long overlap = std::min(right, (i + 1) * to) - std::max(left, i * to);
            c.source.push_back(int(i));
            c.weight.push_back(int(overlap));
        }
    }
    // The closing entry lets mix read start[x + 1] for the last output pixel too.
    c.start.push_back(int(c.source.size()));
    return c;
}

// The weights of one output pixel add up to `total`; colours are mixed channel by channel, rounded.
uint32_t mix(const uint32_t* pixels, std::size_t stride, const Cover& c, int x, int total) {
    const int first = c.start[x], last = c.start[x + 1];
    const uint32_t one = pixels[std::size_t(c.source[first]) * stride];
    // Taps of one colour mix to that colour exactly: most pixels of text, with no division.
    bool same = true;
    for (int t = first + 1; t < last && same; ++t) same = pixels[std::size_t(c.source[t]) * stride] == one;
    if (same) return one;
    long long red = 0, green = 0, blue = 0;
    for (int t = first; t < last; ++t) {
        const uint32_t p = pixels[std::size_t(c.source[t]) * stride];
        red += (long long)(p >> 16 & 0xFF) * c.weight[t];
        green += (long long)(p >> 8 & 0xFF) * c.weight[t];
        blue += (long long)(p & 0xFF) * c.weight[t];
    }
    // Adding half the total rounds to nearest: 255 with weight 2 and 0 with weight 1 give (510 +
    // 1) / 3 = 170. As the weights add up to the total, no channel can exceed 255.
    auto round = [total](long long sum) { return uint32_t((sum + total / 2) / total); };
    return round(red) << 16 | round(green) << 8 | round(blue);
}

}  // namespace

Span fitPictureArea(const Picture& picture, const ScreenPlace& place, Picture& out, int first, int end, int firstX,
                    int endX) {
    // Output pixel x covers picture columns x * picture.width / place.width up to (x + 1) * ...
    const long long from = picture.width, to = place.width;
    // Rounded down at the left and up at the right, so partly covered output pixels are included.
    // With 640 columns fitted to 1067, columns 8..15 reach output 13..26; pixel 13 also mixes in
    // column 7, so the picture must hold valid neighbours.
    const Span across{int(firstX * to / from), int(std::min(to, (endX * to + from - 1) / from))};
    // A few cells refitted many times a second on one width: its columns' cover is kept.
    thread_local Cover columns;
    // The kept cover belongs to this pair of widths; -1 matches no real width, so a thread's first
    // call builds it.
    thread_local long long coverFrom = -1, coverTo = -1;
    if (coverFrom != from || coverTo != to) {
        // Built for the full width, not just this span, so that x indexes it directly and later
        // calls can use it for other columns.
        columns = cover(int(from), int(to));
        coverFrom = from;
        coverTo = to;
    }
    for (int y = first; y < end; ++y) {
        const uint32_t* row = &picture.pixels[std::size_t(y) * picture.width];
        uint32_t* into = &out.pixels[std::size_t(y) * out.width];
        for (int x = across.first; x < across.end; ++x) into[x] = mix(row, 1, columns, x, picture.width);
    }
    return across;
}

void fitPictureLines(const Picture& picture, const ScreenPlace& place, Picture& out, int first, int end) {
    fitPictureArea(picture, place, out, first, end, 0, picture.width);
}

// The columns are fitted first. With a positive scale that is all, and out keeps the picture's own
// height; otherwise the result goes to a temporary and its lines are then mixed down. out must not
// be the source picture, since it is resized before the source is read.
void fitPicture(const Picture& picture, const ScreenPlace& place, Picture& out) {
    Picture across;
    Picture& wide = place.scale > 0 ? out : across;
    wide.width = place.width;
    wide.height = picture.height;
    wide.pixels.resize(std::size_t(wide.width) * wide.height);
    fitPictureLines(picture, place, wide, 0, picture.height);
    if (place.scale > 0) return;
    out.width = place.width;
    out.height = place.height;
    out.pixels.resize(std::size_t(out.width) * out.height);
    const Cover lines = cover(wide.height, place.height);
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x)
            out.pixels[std::size_t(y) * out.width + x] =
                mix(&wide.pixels[x], std::size_t(wide.width), lines, y, wide.height);
}

// Converted just as renderCells converts it, so the border matches cells with background 0.
uint32_t borderRgb(const ScreenModel& model) { return displayRgb(model.palette[0] & 63); }

void windowPicture(const Picture& picture, uint32_t border, int width, int height, Picture& out) {
    out.width = width;
    out.height = height;
    out.pixels.assign(std::size_t(width) * height, border);
    const ScreenPlace place = fitScreen(width, height);
    Picture fitted;
    fitPicture(picture, place, fitted);
    const int repeat = place.scale > 0 ? place.scale : 1;
    for (int y = 0; y < place.height; ++y) {
        const uint32_t* from = &fitted.pixels[std::size_t(y / repeat) * fitted.width];
        std::copy(from, from + fitted.width, &out.pixels[std::size_t(place.y + y) * width + place.x]);
    }
}

bool saveScreenPicture(const std::string& path, std::string& error) {
    const GlyphSet* glyphs = fontGlyphs(error);
    if (!glyphs) return false;
    Picture picture;
    // Both phases are forced visible, so the file doesn't depend on the moment in the blink. The
    // picture is saved unfitted, at its own dot size.
    renderScreen(screen, *glyphs, {options.nineDot, true, true}, picture);
    return writePng(path, picture.width, picture.height, picture.pixels, error);
}

}  // namespace zandrovia
