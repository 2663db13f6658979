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

inline constexpr int CURSOR_FIRST_LINE = 13, CURSOR_LAST_LINE = 14;  // the VGA's default underline

// The one renderer of the program: called by the window for every frame and by the screen pictures.
void renderScreen(const ScreenModel& model, const GlyphSet& glyphs, const PictureLook& look, Picture& out);

struct ScreenPlace {
    int x, y, width, height;        // output pixels
    int scale;                      // picture lines per output line, vertical; 0 when shrunk to fit
};

// Called by the window on every frame: the 4:3 rectangle for an output of width x height,
// an integer number of output lines per picture line where it fits, centred.
ScreenPlace fitScreen(int width, int height);

// Called by the window on every frame: the picture brought to place.width by area, so
// that a dot wholly inside an output pixel keeps its colour and only a pixel across a
// dot's edge mixes two. With place.scale > 0 the lines stay as they are and the window
// repeats each one scale times; shrunk, the lines are brought to place.height the same way.
void fitPicture(const Picture& picture, const ScreenPlace& place, Picture& out);

// The same for picture lines first..end-1 alone, into an out that fitPicture filled for
// the same place (place.scale > 0): what the window does when a few rows changed.
void fitPictureLines(const Picture& picture, const ScreenPlace& place, Picture& out, int first, int end);

// Called by the window for its border: palette register 0, which the game's flashes set.
uint32_t borderRgb(const ScreenModel& model);

// Called by the window test: the whole output of width x height exactly as the window
// draws it, the fitted picture in its place and the border colour around it.
void windowPicture(const Picture& picture, uint32_t border, int width, int height, Picture& out);

// Called by PrintScreen in the window and the headless png command: the current screen,
// blink and cursor shown, as a PNG; false with a one-line error.
bool saveScreenPicture(const std::string& path, std::string& error);

}  // namespace zandrovia
