/*
 * Draws the text screen model into pictures and compares single dots for cell width, the ninth
 * column, colours, blinking and the cursor, then checks where a picture is placed in a window. The
 * drawing tests write straight into the global screen, so each begins with a TestConsole that
 * resets it. The three flags given to renderScreen are, in order, nine-dot cells, blinking text in
 * its visible phase, and the cursor shown. The placement test is arithmetic alone and needs no
 * console.
 */
#include "console/picture.h"

#include "support/test_console.h"

#include <gtest/gtest.h>

namespace zandrovia {
namespace {

// A fixture glyph set in which every code draws differently, and the right column is
// set on some lines, so that widening and the ninth column show.
GlyphSet patternGlyphs() {
    GlyphSet glyphs;
    for (int code = 0; code < 256; ++code)
        for (int line = 0; line < GLYPH_HEIGHT; ++line)
            glyphs.rows[code][line] = uint8_t((code * 37 + line * 11) ^ (line * code)) | (line % 3 == 0 ? 1 : 0);
    return glyphs;
}

// x and y count from 0 at the top left, and the dots are stored row by row.
uint32_t at(const Picture& p, int x, int y) { return p.pixels[std::size_t(y) * p.width + x]; }

// The code wraps at 256, so row 3, column 17 gives 257 and becomes 1. The mask keeps bit 7, the
// blink bit, clear in every attribute.
void fillScreen(int width) {
    setWidth(width);
    for (int row = 1; row <= SCREEN_ROWS; ++row)
        for (int column = 1; column <= width; ++column)
            screen.cells[row - 1][column - 1] = ScreenCell{uint8_t(row * 80 + column), uint8_t((row + column) & 0x7F)};
}

TEST(Picture, FortyColumnsDrawEveryDotTwiceAsWide) {
    TestConsole console;
    GlyphSet glyphs = patternGlyphs();
    for (bool nineDot : {false, true}) {
        fillScreen(80);
        Picture wide80;
        renderScreen(screen, glyphs, {nineDot, true, false}, wide80);
        // screen is global and the next fill overwrites it, so the 80-column cells are kept in a
        // copy. Its left 40 columns are then put back, which makes both pictures show the same
        // cells.
        ScreenModel eighty = screen;
        fillScreen(40);
        for (int row = 0; row < SCREEN_ROWS; ++row)
            for (int column = 0; column < 40; ++column) screen.cells[row][column] = eighty.cells[row][column];
        Picture wide40;
        renderScreen(screen, glyphs, {nineDot, true, false}, wide40);
        const int dots = nineDot ? 9 : 8;
        ASSERT_EQ(wide40.width, 80 * dots);
        ASSERT_EQ(wide40.height, 400);
        int differences = 0;
        for (int y = 0; y < 400; ++y)
            for (int x = 0; x < wide40.width; ++x) {
                // Finds the dot of the 80-column picture that must match. With nine dots, x = 41
                // lies in cell 41 / 18 = 2 at dot 5 / 2 = 2, which is x = 20 there.
                int cell = x / (2 * dots), dot = (x % (2 * dots)) / 2;
                // Mismatches are counted, so a fault gives one message instead of one for each of
                // up to 288,000 dots.
                differences += at(wide40, x, y) != at(wide80, cell * dots + dot, y);
            }
        EXPECT_EQ(differences, 0) << (nineDot ? "9-dot" : "8-dot");
    }
}

TEST(Picture, TheNinthColumnRepeatsOnlyForBoxDrawingCodes) {
    TestConsole console;
    GlyphSet glyphs;
    for (int code = 0; code < 256; ++code) glyphs.rows[code][5] = 0x01;  // line 5: the right column only
    const uint32_t fore = attributeRgb(15), back = attributeRgb(0);
    // 0xBF and 0xE0 lie just outside the repeating range 0xC0 to 0xDF, whose two ends are in the
    // list as well.
    for (int code : {0xBF, 0xC0, 0xC4, 0xDB, 0xDF, 0xE0, int('A'), 0x01}) {
        screen.cells[0][0] = ScreenCell{uint8_t(code), 0x0F};
        Picture nine;
        renderScreen(screen, glyphs, {true, true, false}, nine);
        ASSERT_EQ(nine.width, 720);
        EXPECT_EQ(at(nine, 7, 5), fore) << code;
        EXPECT_EQ(at(nine, 8, 5), code >= 0xC0 && code <= 0xDF ? fore : back) << code;
        EXPECT_EQ(at(nine, 8, 4), back) << code;  // a blank dot stays blank in the ninth column too
        Picture eight;
        renderScreen(screen, glyphs, {false, true, false}, eight);
        ASSERT_EQ(eight.width, 640);
        EXPECT_EQ(at(eight, 7, 5), fore) << code;
        EXPECT_EQ(at(eight, 8, 5), back) << code;  // the next cell, blank
    }
}

TEST(Picture, ColoursGoThroughThePaletteAndBlinkHidesTheForeground) {
    TestConsole console;
    GlyphSet glyphs;
    std::fill(glyphs.rows[0xDB], glyphs.rows[0xDB] + 8, 0xFF);  // the top half of the cell
    screen.cells[2][3] = ScreenCell{0xDB, 0x41};               // colour 1 on 4
    screen.cells[2][4] = ScreenCell{0xDB, 0xC1};               // the same, blinking
    // Colour 1 now shows as light red and colour 4 as blue. Dots that ignored the palette would
    // not match the values below.
    setPalette(1, 60);
    setPalette(4, 1);
    const uint32_t lightRed = 0xFF5555, blue = 0x0000AA;
    for (bool blinkShown : {true, false}) {
        Picture p;
        renderScreen(screen, glyphs, {false, blinkShown, false}, p);
        EXPECT_EQ(at(p, 3 * 8, 2 * 16), lightRed);
        EXPECT_EQ(at(p, 3 * 8, 2 * 16 + 12), blue);
        // Only the blinking cell changes with the phase. Hidden, its foreground takes the
        // background colour, and the background itself stays the same.
        EXPECT_EQ(at(p, 4 * 8, 2 * 16), blinkShown ? lightRed : blue);
        EXPECT_EQ(at(p, 4 * 8, 2 * 16 + 12), blue);
    }
}

TEST(Picture, TheCursorUnderlinesItsCellInTheCellsColour) {
    TestConsole console;
    GlyphSet glyphs;
    const struct {
        int width, row, column;   // the model's cursor; column width + 1 is a pending wrap
        int shownColumn;
    } cases[] = {{80, 9, 1, 1}, {80, 25, 80, 80}, {80, 3, 81, 80}, {40, 12, 40, 40}, {40, 1, 7, 7}};
    for (const auto& c : cases) {
        setWidth(c.width);
        screen.cursorRow = c.row;
        screen.cursorColumn = c.column;
        // Colour 14 on 0 makes the cursor dots 0xFFFF55 where the picture without a cursor has 0.
        screen.cells[c.row - 1][c.shownColumn - 1].attr = 0x0E;
        // Both widths fill 640 dots, so a cell is 16 dots wide at 40 columns and 8 at 80.
        const int cellWidth = c.width == 40 ? 16 : 8;
        const int left = (c.shownColumn - 1) * cellWidth, top = (c.row - 1) * 16;
        Picture on, off;
        renderScreen(screen, glyphs, {false, true, true}, on);
        renderScreen(screen, glyphs, {false, true, false}, off);
        int cursorDots = 0, otherDifferences = 0;
        for (int y = 0; y < 400; ++y)
            for (int x = 0; x < 640; ++x) {
                bool inCursor = x >= left && x < left + cellWidth && y >= top + CURSOR_FIRST_LINE && y <= top + CURSOR_LAST_LINE;
                if (inCursor) cursorDots += at(on, x, y) == 0xFFFF55 && at(off, x, y) == 0;
                else otherDifferences += at(on, x, y) != at(off, x, y);
            }
        // The cursor is two lines high: 16 dots at 80 columns, 32 at 40. The second count proves
        // that nothing outside it changed.
        EXPECT_EQ(cursorDots, cellWidth * 2) << c.row << "," << c.column;
        EXPECT_EQ(otherDifferences, 0) << c.row << "," << c.column;
    }
}

// The scale is the number of window lines for each of the 400 screen lines, and the width is 4/3
// of the height. For 1920x1080, scale 2 gives 800 lines and a width of 1067, leaving (1920 - 1067)
// / 2 = 426 at the left and 140 above. A scale of 0 marks a shrunken picture: at 500x400 the 533
// dots needed do not fit, so the width 500 sets the height to 375.
TEST(Picture, FitsAt43WithWholeLineScalingWhereItCan) {
    const struct {
        int width, height;
        ScreenPlace place;
    } cases[] = {
        {1067, 800, {0, 0, 1067, 800, 2}},
        {1920, 1080, {426, 140, 1067, 800, 2}},
        {1000, 1080, {233, 340, 533, 400, 1}},    // too narrow for 2: 1 line a line, bordered
        {640, 400, {53, 0, 533, 400, 1}},
        {3840, 2160, {586, 80, 2667, 2000, 5}},
        {500, 400, {0, 12, 500, 375, 0}},        // smaller than 1:1: shrunk, still 4:3
    };
    for (const auto& c : cases) {
        ScreenPlace p = fitScreen(c.width, c.height);
        EXPECT_EQ(p.x, c.place.x) << c.width << "x" << c.height;
        EXPECT_EQ(p.y, c.place.y) << c.width << "x" << c.height;
        EXPECT_EQ(p.width, c.place.width) << c.width << "x" << c.height;
        EXPECT_EQ(p.height, c.place.height) << c.width << "x" << c.height;
        EXPECT_EQ(p.scale, c.place.scale) << c.width << "x" << c.height;
    }
}

}  // namespace
}  // namespace zandrovia
