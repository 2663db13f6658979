// SPDX-License-Identifier: GPL-2.0-or-later
// The icon drawn from a glyph, by sampling each output pixel on a 4 x 4 grid.
#include "console/media/icon.h"

#include <algorithm>

namespace zandrovia {

void drawIcon(const GlyphSet& glyphs, int size, Picture& out) {
    const uint8_t* rows = glyphs.rows[ICON_CODE];
    int top = GLYPH_HEIGHT, bottom = -1, left = 8, right = -1;
    for (int line = 0; line < GLYPH_HEIGHT; ++line)
        for (int dot = 0; dot < 8; ++dot)
            if (rows[line] & (0x80 >> dot)) {
                top = std::min(top, line);
                bottom = std::max(bottom, line);
                left = std::min(left, dot);
                right = std::max(right, dot);
            }
    if (bottom < 0) top = bottom = left = right = 0;  // a blank glyph: the floor alone
    // 640 x 400 shown at 4:3 makes a dot 1.2 times as tall as it is wide.
    const double inkWidth = right - left + 1, inkHeight = (bottom - top + 1) * 1.2;
    const double margin = size / 16.0;
    const double scale = (size - 2 * margin) / std::max(inkWidth, inkHeight);  // output pixels per dot width
    const double x0 = (size - inkWidth * scale) / 2, y0 = (size - inkHeight * scale) / 2;

    const uint32_t fore = displayRgb(startPalette(ICON_FORE)), back = displayRgb(startPalette(ICON_BACK));
    auto inked = [&](double x, double y) {  // output coordinates
        const int dot = left + int((x - x0) / scale), line = top + int((y - y0) / (scale * 1.2));
        return x >= x0 && y >= y0 && dot <= right && line <= bottom && (rows[line] & (0x80 >> dot));
    };
    auto mix = [](uint32_t a, uint32_t b, int weight) {  // weight of a in sixteenths
        uint32_t result = 0;
        for (int shift = 0; shift <= 16; shift += 8)
            result |= ((((a >> shift) & 255) * weight + ((b >> shift) & 255) * (16 - weight) + 8) / 16) << shift;
        return result;
    };
    out.width = out.height = size;
    out.pixels.assign(std::size_t(size) * size, back);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            int hits = 0;
            for (int sy = 0; sy < 4; ++sy)
                for (int sx = 0; sx < 4; ++sx) hits += inked(x + (sx + 0.5) / 4, y + (sy + 0.5) / 4);
            out.pixels[std::size_t(y) * size + x] = mix(fore, back, hits);
        }
}

}  // namespace zandrovia
