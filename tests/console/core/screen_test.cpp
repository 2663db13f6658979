// SPDX-License-Identifier: GPL-2.0-or-later
// The screen model: fitting and wrapping of writes, number formatting, scrolling,
// colours, and the error stops of out-of-range arguments.
#include "support/test_console.h"

#include <gtest/gtest.h>

namespace zandrovia {
namespace {

// Drives the screen calls on a TestConsole and reads back what landed where, through its text, row
// and colours and through the shared screen state. Rows and columns count from 1 in the calls, but
// the cells array counts from 0. Most tests first place the cursor, since the outcome of a write
// depends on the columns left in the row. Each test makes its own console, and the error stops,
// which end the process, run in child processes.
TEST(WriteNumber, WrapsToTheNextRowWhenItDoesNotFit) {
    TestConsole console;
    setWidth(40);
    // Columns 38 to 40 are left. " 10" alone would fit there, but the number is written as " 10 "
    // with its trailing blank, four characters, so all of it moves down.
    locate(5, 38);
    writeNumber(10);
    EXPECT_EQ(console.text(5, 38, 3), "   ");
    EXPECT_EQ(console.text(6, 1, 4), " 10 ");
}

// A number that is not negative gets a blank in place of the sign, and the zero before the point
// is dropped. Seven digits are shown plainly; 12345678 has eight, so it is rounded to seven and
// takes an exponent.
TEST(NumberText, SignPositionDigitsAndFractions) {
    struct Case {
        double value;
        const char* text;
    // clang-format off
    } cases[] = {
        {5, " 5"},           {-3, "-3"},         {0, " 0"},           {69, " 69"},
        {32767, " 32767"},   {-32768, "-32768"}, {1234567, " 1234567"}, {12345678, " 1.234568E+07"},
        {0.5, " .5"},        {-1.25, "-1.25"},   {1.0 / 3, " .3333333"}, {1e-9, " 1E-09"},
    };
    // clang-format on
    for (const Case& c : cases) EXPECT_EQ(numberText(c.value), c.text) << c.value;
}

TEST(WriteNumber, HasATrailingBlank) {
    TestConsole console;
    writeNumber(5);
    writeNumber(-3);
    writeNumber(0);
    // " 5 ", "-3 " and " 0 " join to nine characters, so two blanks stand before the 0.
    EXPECT_EQ(console.text(1, 1, 9), " 5 -3  0 ");
}

// A text fits when column + length - 1 is at most the width: 38 + 3 - 1 = 40 stays, 38 + 4 - 1 =
// 41 moves down. A text longer than a whole row could not fit on the next one either, so it starts
// where the cursor is.
TEST(WriteText, ALineEndComesFirstOnlyWhenAFittingTextDoesNotFitTheRow) {
    struct Case {
        int width, column, length;
        int row, startColumn;   // where the text's first character lands, written from row 5
    // clang-format off
    } cases[] = {
        {40, 38, 3, 5, 38},     // just fits
        {40, 38, 4, 6, 1},      // one too many: the next row
        {40, 1, 40, 5, 1},      // a whole row from column 1
        {40, 2, 40, 6, 1},      // as wide as the screen but not from column 1
        {40, 2, 41, 5, 2},      // wider than the screen: no line end, it wraps
        {80, 80, 1, 5, 80},
        {80, 80, 2, 6, 1},
        {80, 45, 80, 6, 1},
    };
    // clang-format on
    for (const Case& c : cases) {
        TestConsole console;
        setWidth(c.width);
        locate(5, c.column);
        writeText(std::string(std::size_t(c.length), 'x'));
        std::string where =
            std::to_string(c.length) + " at column " + std::to_string(c.column) + " of " + std::to_string(c.width);
        EXPECT_EQ(console.text(c.row, c.startColumn, 1), "x") << where;
        // A blank to the left shows that the text begins at this column and not earlier.
        if (c.startColumn > 1) { EXPECT_EQ(console.text(c.row, c.startColumn - 1, 1), " ") << where; }
        // When the text has moved down, the place where the cursor stood must still be empty.
        if (c.row == 6) { EXPECT_EQ(console.text(5, c.column, 1), " ") << where; }
    }
}

TEST(WriteText, WrapsLongTextAndKeepsCodesAsGlyphs) {
    TestConsole console;
    setWidth(40);
    locate(1, 35);
    writeText(std::string(50, 'x'));  // longer than the screen: no line end first
    EXPECT_EQ(console.text(1, 35, 6), "xxxxxx");
    // The 50 characters split into 6 in columns 35 to 40, a full row of 40, and 4 on row 3.
    EXPECT_EQ(console.text(2, 1, 40), std::string(40, 'x'));
    EXPECT_EQ(console.text(3, 1, 5), "xxxx ");
    locate(10, 1);
    // The length is given because the third byte is 0, which would end a plain C string.
    writeText(std::string("\x01\x10\x00\x0d\x0a\x1b", 6));
    EXPECT_EQ(console.text(10, 1, 6), "☺► ♪◙←");
    EXPECT_EQ(screen.cursorRow, 10) << "no code acts as a control code";
}

TEST(WriteText, WritingTheLastColumnLeavesTheWrapPending) {
    TestConsole console;
    locate(3, 1);
    writeText(std::string(80, '-'));
    // The cursor stays on the full row until something more comes. Wrapping at once would put it
    // on row 4 and the line end would then make it 5.
    EXPECT_EQ(screen.cursorRow, 3);
    lineEnd();
    EXPECT_EQ(screen.cursorRow, 4) << "a full row followed by a line end moves one row, not two";
}

TEST(LineEnd, ScrollsBelowTheLastRow) {
    TestConsole console;
    locate(1, 1);
    writeText("top");
    locate(25, 1);
    writeText("bottom");
    lineEnd();
    EXPECT_EQ(screen.cursorRow, 25);
    EXPECT_EQ(screen.cursorColumn, 1);
    // Every row moves up by one, so row 25 becomes 24 and "top" is lost, while the cursor stays on
    // the last row.
    EXPECT_EQ(console.text(24, 1, 6), "bottom");
    EXPECT_EQ(console.text(1, 1, 3), "   ");
}

TEST(Colours, AttributesPaletteAndBlink) {
    TestConsole console;
    setColour(12, 9);  // backgrounds 8..15 are taken modulo 8
    writeText("a");
    setColour(KEEP, 3);
    writeText("b");
    setColour(30);
    writeText("c");
    // Two hex digits per cell, foreground then background. KEEP leaves the foreground at c; 30
    // shows as 30 - 16 = 14, the e, with the blink kept in the attribute's top bit.
    EXPECT_EQ(console.colours(1).substr(0, 6), "c1c3e3");
    EXPECT_EQ(screen.cells[0][2].attr & 0x80, 0x80) << "foreground 16..31 blinks";
    EXPECT_EQ(displayRgb(20), 0xAA5500u);  // brown
    EXPECT_EQ(displayRgb(56), 0x555555u);
    EXPECT_EQ(displayRgb(60), 0xFF5555u);
    EXPECT_EQ(displayRgb(63), 0xFFFFFFu);
    EXPECT_EQ(attributeRgb(6), 0xAA5500u) << "register 6 starts as brown";
    // attributeRgb looks up the register's colour, so register 0 now gives what displayRgb(60)
    // gave above.
    setPalette(0, 60);
    EXPECT_EQ(attributeRgb(0), 0xFF5555u);
}

TEST(ClearScreen, UsesTheCurrentColoursAndHomesTheCursor) {
    TestConsole console;
    setColour(7, 1);
    locate(10, 10);
    clearScreen();
    // Row 25 is checked because the colours must fill the screen to its last row.
    EXPECT_EQ(console.colours(25).substr(0, 4), "7171");
    EXPECT_EQ(screen.cursorRow, 1);
    EXPECT_EQ(screen.cursorColumn, 1);
    setWidth(40);
    EXPECT_EQ(console.row(1).size(), 40u);
    EXPECT_EQ(screen.foreColour, 7) << "colours stay across a width change";
}

TEST(ErrorStop, OutOfRangeArgumentsNameTheCallTheValueAndTheNumber) {
    // The calls are plain function pointers, so the lambdas can capture nothing. The column case
    // sets width 40 first, as column 41 is valid at width 80.
    struct Case {
        void (*call)();
        const char* message;
    // clang-format off
    } cases[] = {
        {[] { locate(26, 1); }, "error 5 .*locate: row 26"},
        {[] { setWidth(40); locate(1, 41); }, "error 5 .*locate: column 41"},
        {[] { setColour(32); }, "error 5 .*setColour: foreground 32"},
        {[] { setColour(1, 16); }, "error 5 .*setColour: background 16"},
        {[] { setPalette(16, 0); }, "error 5 .*setPalette: register 16"},
        {[] { setPalette(0, 64); }, "error 5 .*setPalette: colour 64"},
        {[] { setWidth(60); }, "error 5 .*setWidth: columns 60"},
        {[] { spaces(-1); }, "error 5 .*spaces: count -1"},
    };
    // clang-format on
    for (const Case& c : cases) {
        EXPECT_EXIT(
            {
                TestConsole console;
                c.call();
            },
            ::testing::ExitedWithCode(EXIT_ERROR_STOP), c.message);
    }
}

}  // namespace
}  // namespace zandrovia
