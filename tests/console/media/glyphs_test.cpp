// SPDX-License-Identifier: GPL-2.0-or-later
#include "console/media/glyphs.h"

#include "console/console.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace zandrovia {
namespace {

// Loads glyph sets from font text in the .hex form, one "code:bitmap" line per character, and
// checks the 16 row bytes kept for each of the 256 codes. Two tests compare against the installed
// font and are skipped without it; the others write small fonts to the temporary directory and
// remove them after loading. loadGlyphs fills the GlyphSet and counts in fallbacks the codes that
// had to take the box.
std::string writeFont(const std::string& name, const std::string& text) {
    std::string path = (std::filesystem::temp_directory_path() / name).string();
    // The stream is a temporary, so the file is closed when this statement ends, before the caller
    // loads it. Binary mode keeps the line ends as given.
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

// Blank means that no bit is set in any row of the glyph.
bool blank(const GlyphSet& glyphs, int code) {
    for (uint8_t row : glyphs.rows[code])
        if (row) return false;
    return true;
}

TEST(Glyphs, EveryCodeHasAGlyphFromTheInstalledUnifont) {
    if (!std::ifstream(DEFAULT_FONT)) GTEST_SKIP() << "the unifont package is not installed";
    GlyphSet glyphs;
    std::string error;
    ASSERT_TRUE(loadGlyphs(DEFAULT_FONT, glyphs, error)) << error;
    EXPECT_EQ(glyphs.fallbacks, 0);
    for (int code = 0; code < 256; ++code) {
        bool shouldBeBlank = code == 0 || code == ' ' || code == 0xFF;  // 0xFF is the no-break space
        EXPECT_EQ(blank(glyphs, code), shouldBeBlank) << "code " << code;
    }
    // "A" and the smiling face exactly as the font draws them.
    const uint8_t letterA[16] = {0, 0, 0, 0, 0x18, 0x24, 0x24, 0x42, 0x42, 0x7E, 0x42, 0x42, 0x42, 0x42, 0, 0};
    // One byte per row from top to bottom, with the leftmost pixel in the highest bit.
    const uint8_t smile[16] = {0, 0, 0, 0, 0x3C, 0x42, 0x81, 0xA5, 0x81, 0xA5, 0x99, 0x42, 0x3C, 0, 0, 0};
    EXPECT_TRUE(std::equal(letterA, letterA + 16, glyphs.rows['A']));
    EXPECT_TRUE(std::equal(smile, smile + 16, glyphs.rows[1]));
}

TEST(Glyphs, TheBuiltInTableIsTheInstalledUnifont) {
    if (!std::ifstream(DEFAULT_FONT)) GTEST_SKIP() << "the unifont package is not installed";
    GlyphSet glyphs;
    std::string error;
    ASSERT_TRUE(loadGlyphs(DEFAULT_FONT, glyphs, error)) << error;
    const GlyphSet& baked = bakedGlyphs();
    // The fallback counts are compared too, since equal rows alone would not show that a box
    // stands in for a missing glyph.
    EXPECT_EQ(baked.fallbacks, glyphs.fallbacks);
    for (int code = 0; code < 256; ++code)
        EXPECT_TRUE(std::equal(glyphs.rows[code], glyphs.rows[code] + 16, baked.rows[code])) << "code " << code;
}

TEST(Glyphs, MissingAndWideGlyphsShowAsABox) {
    // Only the line for "A" yields a glyph that is used. The lines for 0 and the blank are well
    // formed but full of set bits, to show that these two codes stay empty whatever the font says.
    std::string path = writeFont("zandrovia_glyphs_test.hex",
                                 "0041:0000000018242442427E424242420000\n"
                                 "263A:00000000000000000000000000000000000000000000000000000000000000FF\n"  // 16 wide
                                 "0042:not hex at all, skipped\n"
                                 "# a comment line\n"
                                 "0000:FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF\n"  // code 0 stays blank anyway
                                 "0020:FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF\r\n");
    GlyphSet glyphs;
    std::string error;
    ASSERT_TRUE(loadGlyphs(path, glyphs, error)) << error;
    std::remove(path.c_str());
    // Two hex digits make one row, so digits 9 and 10 of the bitmap, the first "18", are row 4.
    EXPECT_EQ(glyphs.rows['A'][4], 0x18);
    EXPECT_TRUE(blank(glyphs, 0));
    EXPECT_TRUE(blank(glyphs, ' '));
    // 256 codes less the three that need no box.
    EXPECT_EQ(glyphs.fallbacks, 253);  // all but "A", 0 and 32
    for (int code : {1, int('B'), 0xC4}) {  // wide, malformed, absent: one and the same box
        EXPECT_FALSE(blank(glyphs, code)) << code;
        // 0xDB is absent from this font as well, so its rows are the box that the others are
        // compared with.
        EXPECT_TRUE(std::equal(glyphs.rows[code], glyphs.rows[code] + 16, glyphs.rows[0xDB])) << code;
    }
}

TEST(Glyphs, AnUnreadableFontGivesAClearError) {
    GlyphSet glyphs;
    std::string error;
    EXPECT_FALSE(loadGlyphs("/nonexistent/unifont.hex", glyphs, error));
    EXPECT_NE(error.find("/nonexistent/unifont.hex"), std::string::npos) << error;
    EXPECT_NE(error.find("unifont"), std::string::npos) << error;

    // This file can be read but holds no usable line, which must fail as well and not give a set
    // made of boxes alone.
    std::string path = writeFont("zandrovia_glyphs_empty.hex", "this is not a font\n");
    EXPECT_FALSE(loadGlyphs(path, glyphs, error));
    std::remove(path.c_str());
    EXPECT_NE(error.find("no glyphs"), std::string::npos) << error;
}

TEST(Glyphs, OnlyTheBoxDrawingRangeContinuesIntoTheNinthColumn) {
    // Codes 0xC0 to 0xDF repeat their eighth pixel in a ninth column, so that horizontal lines
    // join between neighbouring cells. Checking all 256 codes also covers both edges, 0xBF and
    // 0xE0.
    for (int code = 0; code < 256; ++code)
        EXPECT_EQ(ninthColumnRepeats(uint8_t(code)), code >= 0xC0 && code <= 0xDF) << code;
}

}  // namespace
}  // namespace zandrovia
