// SPDX-License-Identifier: GPL-2.0-or-later
// glyphs.h: the 8 x 16 code page 437 glyph set of the window and of screen pictures.
//
//   std::string error;
//   const GlyphSet* glyphs = fontGlyphs(error);        // built in, or ZANDROVIA_FONT's
//   uint8_t row = glyphs->rows[code][line];            // bit 7 is the left column
//
// The glyphs come from a GNU Unifont .hex file: every code takes the glyph of its
// Unicode character (glyphOf), codes 0 and 32 are blank, and a character the file
// lacks or has only as a 16-wide glyph shows as a hollow box. The build reads Debian's
// unifont that way into a table in the program (bakedGlyphs), so running needs no font
// file; ZANDROVIA_FONT names another .hex file to read at run time instead.
#pragma once

#include <cstdint>
#include <string>

namespace zandrovia {

inline constexpr int GLYPH_HEIGHT = 16;

struct GlyphSet {
    uint8_t rows[256][GLYPH_HEIGHT] = {};
    int fallbacks = 0;          // codes shown as the box because the font had no 8-wide glyph
};

inline constexpr const char* DEFAULT_FONT = "/usr/share/unifont/unifont.hex";  // Debian package unifont

// ZANDROVIA_FONT when it is set, DEFAULT_FONT (the file the built-in table is made from) otherwise.
std::string fontPath();
// Reads every glyph from a .hex file; false with a one-line error naming the file.
bool loadGlyphs(const std::string& path, GlyphSet& glyphs, std::string& error);
// The glyphs of DEFAULT_FONT as the build read them (a generated source).
const GlyphSet& bakedGlyphs();
// The built-in glyphs, or those of ZANDROVIA_FONT when it is set, read once and then kept;
// null, with a one-line error, when that font cannot be read.
const GlyphSet* fontGlyphs(std::string& error);
// The 9-dot cell: the box-drawing codes 0xC0..0xDF continue into the ninth column, others leave it blank.
inline bool ninthColumnRepeats(uint8_t code) { return code >= 0xC0 && code <= 0xDF; }

}  // namespace zandrovia
