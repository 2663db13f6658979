// The renderer from the screen model to pixels, and screen pictures as PNG files.
#include "console/picture.h"

#include "console/headless.h"
#include "console/png_writer.h"

#include <algorithm>

namespace zandrovia {

// Paints the screen model into a pixel buffer and saves that buffer as a PNG. renderScreen looks
// up the palette once, then fills the picture cell by cell, resizing the caller's buffer first.
// fitScreen touches no pixels; it only works out where a 4:3 picture goes in a given area.
// saveScreenPicture chains font, renderer and PNG writer, and static initialisation hooks it into
// headlessPngWriter.
void renderScreen(const ScreenModel& model, const GlyphSet& glyphs, const PictureLook& look, Picture& out) {
    const int dots = look.nineDot ? 9 : 8;
    // Doubling the dots of a 40-column cell keeps the picture size the same in both modes: 40 x 16
    // and 80 x 8 are both 640 dots.
    const int widen = model.width == 40 ? 2 : 1;
    const int cellWidth = dots * widen;
    out.width = SCREEN_MAX_COLUMNS * dots;
    out.height = SCREEN_ROWS * GLYPH_HEIGHT;
    out.pixels.resize(std::size_t(out.width) * out.height);

    uint32_t colours[16];
    for (int c = 0; c < 16; ++c) colours[c] = displayRgb(model.palette[c] & 63);
    const int cursorRow = model.cursorRow - 1;
    const int cursorColumn = (model.cursorColumn > model.width ? model.width : model.cursorColumn) - 1;

    for (int row = 0; row < SCREEN_ROWS; ++row) {
        for (int column = 0; column < model.width; ++column) {
            const ScreenCell cell = model.cells[row][column];
            // Bit 7 of the attribute means blink, so only three bits are left for the background.
            const uint32_t back = colours[(cell.attr >> 4) & 7];
            const uint32_t fore = (cell.attr & 0x80) && !look.blinkShown ? back : colours[cell.attr & 15];
            const bool cursorHere = look.cursorShown && row == cursorRow && column == cursorColumn;
            for (int line = 0; line < GLYPH_HEIGHT; ++line) {
                uint16_t bits = uint16_t(glyphs.rows[cell.code][line]) << 8;  // bit 15: left column
                // Bit 0x100 is the glyph's eighth dot, and 0x80 is the ninth.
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
}

ScreenPlace fitScreen(int width, int height) {
    constexpr int LINES = SCREEN_ROWS * GLYPH_HEIGHT;
    auto wide = [](int tall) { return (tall * 4 + 1) / 3; };  // 4:3, rounded
    // In 1920 x 1080 with 400 lines, scale is 2, tall 800 and across 1067, placed at (426, 140).
    int scale = height / LINES;
    while (scale > 0 && wide(scale * LINES) > width) --scale;
    int tall = scale > 0 ? scale * LINES : std::max(1, std::min(height, width * 3 / 4));
    int across = std::min(std::max(1, width), wide(tall));
    return {(width - across) / 2, (height - tall) / 2, across, tall, scale};
}

bool saveScreenPicture(const std::string& path, std::string& error) {
    const GlyphSet* glyphs = fontGlyphs(error);
    if (!glyphs) return false;
    Picture picture;
    renderScreen(screen, *glyphs, {options.nineDot, true, true}, picture);
    return writePng(path, picture.width, picture.height, picture.pixels, error);
}

namespace {
// The headless runner's png command draws with the window's renderer.
const bool pngCommandEnabled = (headlessPngWriter = saveScreenPicture, true);
}  // namespace

}  // namespace zandrovia
