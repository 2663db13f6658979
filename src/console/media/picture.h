// SPDX-License-Identifier: GPL-2.0-or-later
// picture.h: the screen model as pixels, exactly as the window shows it.
//
//   Picture picture;
//   renderScreen(screen, glyphs, {options.nineDot, blinkOn, cursorOn}, picture);
//   ScreenPlace place = fitScreen(outputWidth, outputHeight);  // where it goes in a window
//   fitPicture(picture, place, fitted);                         // what goes there
//
// A picture is 640 x 400 (720 x 400 with the 9-dot cell): 25 rows of 16 pixel lines,
// 80 cells of 8 (9) pixels, a 40-column cell twice as wide. It is shown at 4:3.
#pragma once

#include "console/core/core.h"
#include "console/media/glyphs.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zandrovia {

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;   // 0xRRGGBB, row by row
};

struct PictureLook {
    bool nineDot = false;           // 9 pixels a cell
    bool blinkShown = true;         // blinking text in its visible phase
    bool cursorShown = true;        // the underline cursor in its visible phase
};

// Blinking text and the cursor blink together, visible for the first half of each
// period; every change of phase falls on a multiple of BLINK_STEP.
inline constexpr double BLINK_PERIOD = 0.5, BLINK_STEP = 0.25;
// How late a change of phase may show so that it shows with the picture at the end of a
// wait: one wake-up for both.
inline constexpr double BLINK_MAY_WAIT = 0.1;
bool blinkOn(double t);
// Where a wait from now until until wakes to show the blink's next phase: its next
// change, or until when that change comes at most BLINK_MAY_WAIT before it.
double blinkWake(double now, double until);

inline constexpr int CURSOR_FIRST_LINE = 13, CURSOR_LAST_LINE = 14;  // the VGA's default underline

// The program's only renderer: window frames and saved pictures both come from here.
void renderScreen(const ScreenModel& model, const GlyphSet& glyphs, const PictureLook& look, Picture& out);
// Cells first..end-1 of row (0-based) alone, into an out that renderScreen sized for
// the same look and width: what the window does for the cells that changed.
void renderCells(const ScreenModel& model, const GlyphSet& glyphs, const PictureLook& look, int row, int first, int end,
                 Picture& out);

// Marks the cells that display, seen with look, shows differently from shown seen with
// shownLook: a code or attribute that differs, the blinking cells when the blink's phase
// changed, the cursor's old and new cell. For two models of one width and palette (a
// change of either changes every cell); marks already set stay.
using CellMarks = bool[SCREEN_ROWS][SCREEN_MAX_COLUMNS];
void markChangedCells(const ScreenModel& shown, const PictureLook& shownLook, const ScreenModel& display,
                      const PictureLook& look, CellMarks& changed);

struct ScreenPlace {
    int x, y, width, height;        // output pixels
    int scale;                      // picture lines per output line, vertical; 0 when shrunk to fit
};

// Where the screen goes in an output of width x height: a centred 4:3 rectangle, with a
// whole number of output lines per picture line whenever that fits.
ScreenPlace fitScreen(int width, int height);

// Scales the picture to place.width by area: a dot that covers an output pixel keeps
// its colour, and only pixels on a dot's edge mix two colours. With place.scale > 0 the
// lines stay as they are and the window repeats each one scale times; shrunk, the
// lines are brought to place.height the same way.
void fitPicture(const Picture& picture, const ScreenPlace& place, Picture& out);

// The same for picture lines first..end-1 alone, into an out that fitPicture filled for
// the same place (place.scale > 0): what the window does when a few rows changed.
void fitPictureLines(const Picture& picture, const ScreenPlace& place, Picture& out, int first, int end);

struct Span {
    int first, end;                 // first..end-1
};
// The same for picture columns firstX..endX-1 of those lines: it refits the output
// columns they reach, edge pixels mixed with their neighbours included, and gives them.
Span fitPictureArea(const Picture& picture, const ScreenPlace& place, Picture& out, int first, int end, int firstX,
                    int endX);

// The border colour: palette register 0, so the game's palette flashes reach the border.
uint32_t borderRgb(const ScreenModel& model);

// A whole width x height output as the window draws it: the fitted picture in its place
// with the border colour round it (for tests of the window).
void windowPicture(const Picture& picture, uint32_t border, int width, int height, Picture& out);

// Saves the screen as it stands, blinking text and cursor visible, as a PNG file (the
// window's PrintScreen, the runner's png); false with a one-line error.
bool saveScreenPicture(const std::string& path, std::string& error);

}  // namespace zandrovia
