// SPDX-License-Identifier: GPL-2.0-or-later
// The code page 437 glyph set, read from a GNU Unifont .hex file.
//
// A .hex line is "CODEPOINT:BITMAP" with the bitmap in hex digits, 32 for an 8 x 16
// glyph and 64 for a 16 x 16 one; only the narrow glyphs fit a text cell.
#include "console/media/glyphs.h"

#include "console/console.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <unordered_map>
#include <vector>

namespace zandrovia {

namespace {

// A hollow box: visibly "no glyph" without looking like any character of the game.
constexpr uint8_t BOX[GLYPH_HEIGHT] = {0, 0, 0x7E, 0x42, 0x42, 0x42, 0x42, 0x42, 0x42, 0x42, 0x42, 0x42, 0x7E, 0, 0, 0};

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// The code point of a line, or -1 when the line is not a glyph line.
long codePoint(const std::string& line, std::size_t colon) {
    if (colon == 0 || colon > 6) return -1;
    long value = 0;
    for (std::size_t i = 0; i < colon; ++i) {
        int digit = hexDigit(line[i]);
        if (digit < 0) return -1;
        value = value * 16 + digit;
    }
    return value;
}

bool narrowBitmap(const std::string& line, std::size_t colon, uint8_t out[GLYPH_HEIGHT]) {
    std::size_t end = line.size();
    while (end > colon && (line[end - 1] == '\r' || line[end - 1] == ' ')) --end;
    if (end - colon - 1 != 2 * GLYPH_HEIGHT) return false;
    for (int row = 0; row < GLYPH_HEIGHT; ++row) {
        int high = hexDigit(line[colon + 1 + 2 * row]);
        int low = hexDigit(line[colon + 2 + 2 * row]);
        if (high < 0 || low < 0) return false;
        out[row] = uint8_t(high * 16 + low);
    }
    return true;
}

}  // namespace

std::string fontPath() {
    const char* path = std::getenv("ZANDROVIA_FONT");
    return path && *path ? path : DEFAULT_FONT;
}

bool loadGlyphs(const std::string& path, GlyphSet& glyphs, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read the font " + path + " (on Debian and Ubuntu: apt install unifont)";
        return false;
    }
    std::unordered_map<char32_t, std::vector<int>> wanted;  // Unicode character -> the codes showing it
    for (int code = 1; code < 256; ++code)
        if (code != ' ') wanted[glyphOf(uint8_t(code))].push_back(code);

    bool found[256] = {};
    int glyphLines = 0;
    std::string line;
    while (std::getline(in, line)) {
        std::size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        long point = codePoint(line, colon);
        if (point < 0) continue;
        ++glyphLines;
        auto it = wanted.find(char32_t(point));
        if (it == wanted.end()) continue;
        uint8_t bitmap[GLYPH_HEIGHT];
        if (!narrowBitmap(line, colon, bitmap)) continue;
        for (int code : it->second) {
            std::copy(bitmap, bitmap + GLYPH_HEIGHT, glyphs.rows[code]);
            found[code] = true;
        }
    }
    if (glyphLines == 0) {
        error = "the font " + path + " holds no glyphs (expected a GNU Unifont .hex file)";
        return false;
    }
    glyphs.fallbacks = 0;
    for (int code = 0; code < 256; ++code) {
        if (code == 0 || code == ' ') {
            std::fill(glyphs.rows[code], glyphs.rows[code] + GLYPH_HEIGHT, 0);
        } else if (!found[code]) {
            std::copy(BOX, BOX + GLYPH_HEIGHT, glyphs.rows[code]);
            ++glyphs.fallbacks;
        }
    }
    return true;
}

}  // namespace zandrovia
