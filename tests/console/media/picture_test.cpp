// SPDX-License-Identifier: GPL-2.0-or-later
#include "console/media/picture.h"

#include "support/test_console.h"

#include <gtest/gtest.h>

#include <algorithm>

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

// Pixels lie row by row with the picture's own width as the stride. The index is not checked, so x
// and y must lie inside the picture.
uint32_t at(const Picture& p, int x, int y) { return p.pixels[std::size_t(y) * p.width + x]; }

// Codes wrap at 256, so row 3, column 16 (3 * 80 + 16) holds code 0. The mask keeps bit 7, the
// blink bit, clear, so the cells look alike in both blink phases.
void fillScreen(int width) {
    setWidth(width);
    for (int row = 1; row <= SCREEN_ROWS; ++row)
        for (int column = 1; column <= width; ++column)
            screen.cells[row - 1][column - 1] = ScreenCell{uint8_t(row * 80 + column), uint8_t((row + column) & 0x7F)};
}

// Draws the same 40 columns at both widths and maps the dots of the 40-column picture back to the
// 80-column one.
TEST(Picture, FortyColumnsDrawEveryDotTwiceAsWide) {
    TestConsole console;
    GlyphSet glyphs = patternGlyphs();
    for (bool nineDot : {false, true}) {
        fillScreen(80);
        Picture wide80;
        renderScreen(screen, glyphs, {nineDot, true, false}, wide80);
        // This has to be a copy, because fillScreen(40) writes into the same global screen.
        ScreenModel eighty = screen;
        fillScreen(40);
        for (int row = 0; row < SCREEN_ROWS; ++row)
            for (int column = 0; column < 40; ++column) screen.cells[row][column] = eighty.cells[row][column];
        Picture wide40;
        renderScreen(screen, glyphs, {nineDot, true, false}, wide40);
        const int dots = nineDot ? 9 : 8;
        // 40 cells of 2 * dots are as wide as 80 cells of dots, so both widths give 640 or 720
        // pixels.
        ASSERT_EQ(wide40.width, 80 * dots);
        ASSERT_EQ(wide40.height, 400);
        // Differences are counted and checked once, so a broken renderer gives one message instead
        // of up to 288,000.
        int differences = 0;
        for (int y = 0; y < 400; ++y)
            for (int x = 0; x < wide40.width; ++x) {
                // With 9 dots, x = 25 lies in cell 25 / 18 = 1 at dot (25 % 18) / 2 = 3, so it
                // must match x = 1 * 9 + 3 = 12 in the 80-column picture.
                int cell = x / (2 * dots), dot = (x % (2 * dots)) / 2;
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
    // 0xBF and 0xE0 lie just outside the repeating range, 0xC0 and 0xDF are its ends. The cast on
    // 'A' is needed because a braced list in a range-for must have a single element type.
    for (int code : {0xBF, 0xC0, 0xC4, 0xDB, 0xDF, 0xE0, int('A'), 0x01}) {
        screen.cells[0][0] = ScreenCell{uint8_t(code), 0x0F};
        Picture nine;
        renderScreen(screen, glyphs, {true, true, false}, nine);
        ASSERT_EQ(nine.width, 720);
        // Bit 0 lands at x = 7, so x = 8 is the added ninth column here, while in the 8-dot
        // picture below it already belongs to the next cell.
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
    // The low four bits of the attribute are the foreground and the next three the background.
    // 0xC1 is 0x41 with bit 7 set, so the two cells differ in blinking alone.
    screen.cells[2][3] = ScreenCell{0xDB, 0x41};               // colour 1 on 4
    screen.cells[2][4] = ScreenCell{0xDB, 0xC1};               // the same, blinking
    // The palette maps colour 1 to value 60, expected as light red, and colour 4 to value 1,
    // expected as blue. A renderer that skipped the palette would show neither.
    setPalette(1, 60);
    setPalette(4, 1);
    const uint32_t lightRed = 0xFF5555, blue = 0x0000AA;
    for (bool blinkShown : {true, false}) {
        Picture p;
        // The three options are nine-dot cells, whether blinking text is in its shown phase, and
        // whether the cursor is drawn.
        renderScreen(screen, glyphs, {false, blinkShown, false}, p);
        EXPECT_EQ(at(p, 3 * 8, 2 * 16), lightRed);
        EXPECT_EQ(at(p, 3 * 8, 2 * 16 + 12), blue);
        // In the hidden phase the set dots of the blinking cell take its background colour, while
        // the steady cell beside it keeps its foreground.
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
        // 0x0E is yellow on black. The test counts on a default GlyphSet having no dots set, so
        // the cursor is all that can light up in this cell.
        screen.cells[c.row - 1][c.shownColumn - 1].attr = 0x0E;
        const int cellWidth = c.width == 40 ? 16 : 8;
        // For the case {40, 12, 40, 40} the cell is 16 wide and starts at left = 39 * 16 = 624,
        // top = 11 * 16 = 176.
        const int left = (c.shownColumn - 1) * cellWidth, top = (c.row - 1) * 16;
        Picture on, off;
        renderScreen(screen, glyphs, {false, true, true}, on);
        renderScreen(screen, glyphs, {false, true, false}, off);
        int cursorDots = 0, otherDifferences = 0;
        for (int y = 0; y < 400; ++y)
            for (int x = 0; x < 640; ++x) {
                bool inCursor =
                    x >= left && x < left + cellWidth && y >= top + CURSOR_FIRST_LINE && y <= top + CURSOR_LAST_LINE;
                // Inside the cursor a dot counts if it turned from black to yellow; outside, a dot
                // that changed at all is an error.
                if (inCursor) cursorDots += at(on, x, y) == 0xFFFF55 && at(off, x, y) == 0;
                else otherDifferences += at(on, x, y) != at(off, x, y);
            }
        // The cursor is two lines high across the whole cell: 16 dots at 80 columns, 32 at 40.
        EXPECT_EQ(cursorDots, cellWidth * 2) << c.row << "," << c.column;
        EXPECT_EQ(otherDifferences, 0) << c.row << "," << c.column;
    }
}

TEST(Picture, FitsAt43WithWholeLineScalingWhereItCan) {
    // Width follows from height * 4 / 3, and the rest is split evenly, rounded down. For 1920 x
    // 1080 a scale of 2 gives 800 lines and 1067 columns, x = 853 / 2 = 426 and y = 280 / 2 = 140.
    // For 1000 x 1080 that width does not fit, so the scale drops to 1.
    const struct {
        int width, height;
        ScreenPlace place;
    // clang-format off
    } cases[] = {
        {1067, 800, {0, 0, 1067, 800, 2}},
        {1920, 1080, {426, 140, 1067, 800, 2}},
        {1000, 1080, {233, 340, 533, 400, 1}},    // too narrow for 2: 1 line a line, bordered
        {640, 400, {53, 0, 533, 400, 1}},
        {3840, 2160, {586, 80, 2667, 2000, 5}},
        {500, 400, {0, 12, 500, 375, 0}},        // smaller than 1:1: shrunk, still 4:3
    };
    // clang-format on
    for (const auto& c : cases) {
        ScreenPlace p = fitScreen(c.width, c.height);
        EXPECT_EQ(p.x, c.place.x) << c.width << "x" << c.height;
        EXPECT_EQ(p.y, c.place.y) << c.width << "x" << c.height;
        EXPECT_EQ(p.width, c.place.width) << c.width << "x" << c.height;
        EXPECT_EQ(p.height, c.place.height) << c.width << "x" << c.height;
        EXPECT_EQ(p.scale, c.place.scale) << c.width << "x" << c.height;
    }
}

TEST(Picture, TheBlinkWakesAtItsChangeUnlessTheWaitEndsSoonAfter) {
    // The phases last a quarter of a second, and the instant of a change already belongs to the
    // new phase.
    EXPECT_TRUE(blinkOn(0.0));
    EXPECT_TRUE(blinkOn(0.2499));
    EXPECT_FALSE(blinkOn(0.25));
    EXPECT_TRUE(blinkOn(0.5));
    const double never = 1e300;
    // From 0.10 the next change is at 0.25. A wait that ends by 0.35 absorbs it, so the caller
    // wakes once at the end of the wait; at 0.36 it must wake for the change first.
    const struct {
        double now, until, wake;
    // clang-format off
    } cases[] = {
        {0.10, 1.00, 0.25},    // far: the change itself
        {0.10, never, 0.25},   // no end at all
        {0.10, 0.30, 0.30},    // the wait ends soon after: shown with its picture
        {0.10, 0.35, 0.35},    // just as late as the change may show
        {0.10, 0.36, 0.25},    // later than that
        {0.10, 0.20, 0.20},    // the wait ends before the change
        {0.25, 1.00, 0.50},    // on a change: the one after
        {7.90, 8.05, 8.05},
    };
    // clang-format on
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(blinkWake(c.now, c.until), c.wake) << c.now << " to " << c.until;
}

Picture uniform(int width, int height, uint32_t colour) {
    Picture p;
    p.width = width;
    p.height = height;
    p.pixels.assign(std::size_t(width) * height, colour);
    return p;
}

TEST(Picture, FittingByAreaKeepsDotsWhole) {
    // One white column of dots, source column 6, on black: its output pixels, worked out
    // by hand from the overlaps (output pixel x covers [x * from, (x + 1) * from) on a
    // grid where a source column is `to` wide).
    const struct {
        // For 640 to 1067, source column 6 covers 6402 to 7469. Output pixel 10 covers 6400 to
        // 7040 and overlaps it by 638, and 638 / 640 * 255 rounds to 254 = 0xFE. Pixel 11 gets the
        // other 429, which gives 171 = 0xAB.
        int from, to;
        std::vector<std::pair<int, uint32_t>> expected;   // output column, colour
    // clang-format off
    } cases[] = {
        {640, 1280, {{11, 0}, {12, 0xFFFFFF}, {13, 0xFFFFFF}, {14, 0}}},                 // twice: exact
        {720, 1440, {{11, 0}, {12, 0xFFFFFF}, {13, 0xFFFFFF}, {14, 0}}},
        {640, 1067, {{9, 0}, {10, 0xFEFEFE}, {11, 0xABABAB}, {12, 0}}},                  // 638 and 429 of 640
        {640, 533, {{3, 0}, {4, 0x010101}, {5, 0xD4D4D4}, {6, 0}}},                      // 2 and 531 of 640
        {720, 1067, {{7, 0}, {8, 0x1C1C1C}, {9, 0xFFFFFF}, {10, 0x5F5F5F}, {11, 0}}},    // 78, 720, 269 of 720
    };
    // clang-format on
    for (const auto& c : cases) {
        Picture picture = uniform(c.from, 400, 0);
        for (int y = 0; y < 400; ++y) picture.pixels[std::size_t(y) * c.from + 6] = 0xFFFFFF;
        Picture fitted;
        fitPicture(picture, {0, 0, c.to, 800, 2}, fitted);
        ASSERT_EQ(fitted.width, c.to);
        ASSERT_EQ(fitted.height, 400);   // the window repeats the lines
        for (auto [x, colour] : c.expected)
            for (int y : {0, 399}) EXPECT_EQ(at(fitted, x, y), colour) << c.from << " to " << c.to << " at " << x;
    }
}

TEST(Picture, RefittingTheChangedLinesGivesTheWholeFitting) {
    const GlyphSet glyphs = patternGlyphs();
    TestConsole console;
    locate(1, 1);
    writeText("before");
    Picture picture, whole, partly;
    const ScreenPlace place = fitScreen(1067, 800);
    // Lines can be refitted by themselves only at a scale of 1 or more, where an output line comes
    // from one picture line. At scale 0 neighbouring lines mix.
    ASSERT_GT(place.scale, 0);
    renderScreen(screen, glyphs, {false, true, true}, picture);
    fitPicture(picture, place, partly);
    locate(12, 30);
    setColour(12, 1);
    writeText("after");  // row 12, picture lines 176..191, and row 1 that the cursor left
    renderScreen(screen, glyphs, {false, true, true}, picture);
    // The line range is half open, 176 up to but not including 192. Row 1 is refitted next, or the
    // old cursor would remain in partly.
    fitPictureLines(picture, place, partly, 11 * 16, 12 * 16);
    fitPictureLines(picture, place, partly, 0, 16);
    fitPicture(picture, place, whole);
    EXPECT_EQ(partly.pixels, whole.pixels);
}

TEST(Picture, AShrunkPictureMixesLinesByAreaToo) {
    Picture picture = uniform(640, 400, 0x000000);
    std::fill(picture.pixels.begin(), picture.pixels.begin() + 640, 0xFFFFFF);  // line 0 white
    Picture fitted;
    ScreenPlace place = fitScreen(500, 400);
    ASSERT_EQ(place.scale, 0);
    fitPicture(picture, place, fitted);
    ASSERT_EQ(fitted.width, 500);
    ASSERT_EQ(fitted.height, 375);
    for (int x : {0, 250, 499}) {
        EXPECT_EQ(at(fitted, x, 0), 0xEFEFEFu) << x;  // 375 of 400: 239
        EXPECT_EQ(at(fitted, x, 1), 0u) << x;
    }
    // Mixing equal colours must give back exactly that colour. The three channels differ, so a
    // rounding loss or a swapped channel would show.
    Picture grey = uniform(720, 400, 0x123456), shrunk;
    fitPicture(grey, place, shrunk);
    EXPECT_EQ(std::count(shrunk.pixels.begin(), shrunk.pixels.end(), 0x123456u), 500 * 375);
}

TEST(Picture, TheWindowRepeatsLinesAndBordersThePictureInRegisterZero) {
    TestConsole console;
    Picture picture = uniform(640, 400, 0);
    // Red rises by one per line, so a line drawn at the wrong height shows. The constant 0x80 in
    // blue occurs in none of the border colours below, so picture and border cannot be confused.
    for (int y = 0; y < 400; ++y)
        std::fill_n(&picture.pixels[std::size_t(y) * 640], 640, uint32_t(0x010000 * (y % 200) + 0x80));
    const struct {
        int register0;
        uint32_t border;
    } flashes[] = {{0, 0x000000}, {60, 0xFF5555}, {63, 0xFFFFFF}, {20, 0xAA5500}};
    for (const auto& f : flashes) {
        setPalette(0, f.register0);
        ASSERT_EQ(borderRgb(screen), f.border) << f.register0;
        Picture window;
        windowPicture(picture, borderRgb(screen), 1920, 1080, window);
        const ScreenPlace place = fitScreen(1920, 1080);   // 426, 140: 1067 x 800
        long long bordered = 0, inside = 0;
        for (int y = 0; y < 1080; ++y)
            for (int x = 0; x < 1920; ++x) {
                bool in = x >= place.x && x < place.x + place.width && y >= place.y && y < place.y + place.height;
                (in ? inside : bordered) +=
                    in ? at(window, x, y) == at(picture, 0, (y - place.y) / 2) : at(window, x, y) == f.border;
            }
        // The counters hold matching pixels, so reaching the full area of each region means that
        // no pixel there was wrong.
        EXPECT_EQ(inside, 1067LL * 800) << f.register0;
        EXPECT_EQ(bordered, 1920LL * 1080 - 1067LL * 800) << f.register0;
    }
}

}  // namespace
}  // namespace zandrovia
