// SPDX-License-Identifier: GPL-2.0-or-later
// picture-text: reads the text back from a screen picture (the window's PrintScreen,
// the runner's png), for tests that drive the real window.
//
//   picture-text zandrovia-20260101-120000.png     # 25 lines of UTF-8 text
//
// Every cell is matched against the font's glyphs in its two colours; the cell width
// (8 or 9 dots, doubled on a 40-column screen) follows from the picture. The cursor's
// underline is looked past; a cell that is no glyph prints as U+FFFD. Status 2 when the
// picture or the font cannot be read.
#include "console/core/core.h"
#include "console/media/glyphs.h"
#include "console/media/picture.h"
#include "console/media/png.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace zandrovia;

namespace {

std::vector<uint8_t> readFile(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Codes in the order a match is taken: ASCII first, so a blank is a space and not code 0.
std::vector<int> codeOrder() {
    std::vector<int> order;
    for (int c = 32; c < 127; ++c) order.push_back(c);
    for (int c = 127; c < 256; ++c) order.push_back(c);
    for (int c = 1; c < 32; ++c) order.push_back(c);
    return order;
}

// The code whose glyph the lines show, or -1; lines past `lines` are not compared.
int matchGlyph(const GlyphSet& glyphs, const uint8_t (&bits)[GLYPH_HEIGHT], int lines) {
    static const std::vector<int> order = codeOrder();
    for (int code : order)
        for (uint8_t invert : {uint8_t(0), uint8_t(0xFF)}) {
            int line = 0;
            while (line < lines && (glyphs.rows[code][line] ^ invert) == bits[line]) ++line;
            if (line == lines) return code;
        }
    return -1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: picture-text SCREEN.png\n");
        return 2;
    }
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
    std::string error;
    const GlyphSet* glyphs = fontGlyphs(error);
    if (!glyphs || !readPng(readFile(argv[1]), width, height, pixels, error)) {
        std::fprintf(stderr, "picture-text: %s\n", error.c_str());
        return 2;
    }
    const int dots = width / SCREEN_MAX_COLUMNS;
    if ((dots != 8 && dots != 9) || width % SCREEN_MAX_COLUMNS || height != SCREEN_ROWS * GLYPH_HEIGHT) {
        std::fprintf(stderr, "picture-text: a %d x %d picture is no screen\n", width, height);
        return 2;
    }
    auto at = [&](int x, int y) { return pixels[std::size_t(y) * width + x]; };
    // A 40-column screen repeats every dot.
    bool doubled = true;
    for (int y = 0; y < height && doubled; ++y)
        for (int x = 0; x < width && doubled; x += 2) doubled = at(x, y) == at(x + 1, y);
    const int widen = doubled ? 2 : 1, columns = SCREEN_MAX_COLUMNS / widen;

    for (int row = 0; row < SCREEN_ROWS; ++row) {
        std::string line;
        for (int column = 0; column < columns; ++column) {
            const int left = column * dots * widen, top = row * GLYPH_HEIGHT;
            const uint32_t first = at(left, top);
            uint32_t other = first;
            bool twoColours = true;
            uint8_t bits[GLYPH_HEIGHT] = {};
            for (int y = 0; y < GLYPH_HEIGHT; ++y)
                for (int dot = 0; dot < 8; ++dot) {  // the ninth dot repeats the eighth or is blank
                    const uint32_t colour = at(left + dot * widen, top + y);
                    if (colour == first) continue;
                    if (other != first && colour != other) twoColours = false;
                    other = colour;
                    bits[y] |= uint8_t(0x80 >> dot);
                }
            int code = twoColours ? matchGlyph(*glyphs, bits, GLYPH_HEIGHT) : -1;
            if (code < 0 && twoColours) code = matchGlyph(*glyphs, bits, CURSOR_FIRST_LINE);
            if (code < 0) line += "\xEF\xBF\xBD";
            else appendUtf8(line, glyphOf(uint8_t(code)));
        }
        std::printf("%s\n", line.c_str());
    }
    return 0;
}
