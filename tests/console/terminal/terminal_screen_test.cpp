// SPDX-License-Identifier: GPL-2.0-or-later
// The terminal renderer, checked through a model of the terminal it writes to.
#include "support/test_console.h"
#include "console/terminal/vt_model.h"

#include <gtest/gtest.h>

#include <random>

namespace zandrovia {
namespace {

// Joins the renderer, the look it draws for and a model terminal of the same size and colours that
// takes its bytes. The tests change the shared screen, call render() and then expectShowsModel(),
// which compares what the terminal holds with what the screen asks for.
struct Shown {
    TerminalLook look;
    TerminalScreen view;
    VtModel vt;

    explicit Shown(TerminalLook l) : look(l), vt(l.columns, l.rows, l.colours) { view.configure(look); }

    // The terminal changed size; what it shows now is anybody's guess.
    void resize(TerminalLook l) {
        look = l;
        view.configure(look);
        vt = VtModel(l.columns, l.rows, l.colours);
        // A Z in odd colours with blink fills each cell, so a cell the renderer skips because it
        // believes it is already right shows up as a mismatch.
        for (VtCell& cell : vt.cells) cell = VtCell{U'Z', 0x123456, 0x654321, true};
    }

    std::string render() {
        std::string bytes = view.render(screen);
        vt.feed(bytes);
        return bytes;
    }
    // The area is centred, and an odd spare row goes below it: 31 rows give 3. With 24 rows, (24 -
    // 25) / 2 is 0 since C++ truncates towards zero, so the area starts at the top and its last
    // row falls off the screen.
    int top() const { return (look.rows - SCREEN_ROWS) / 2; }
    int left() const { return (look.columns - SCREEN_MAX_COLUMNS) / 2; }

    // Every cell of the area and of the border as the model wants it, the cursor at the
    // logical cursor and no sequence the renderer should not send.
    void expectShowsModel() {
        for (const std::string& error : vt.errors) ADD_FAILURE() << error;
        vt.errors.clear();
        EXPECT_FALSE(vt.synchronized);
        int mismatches = 0;
        for (int r = 0; r < look.rows; ++r) {
            for (int c = 0; c < look.columns; ++c) {
                const VtCell& got = vt.at(r, c);
                int ar = r - top(), ac = c - left();
                bool inside = ar >= 0 && ar < SCREEN_ROWS && ac >= 0 && ac < SCREEN_MAX_COLUMNS;
                // wanted() belongs to the renderer, so this loop checks the bytes sent and not the
                // choice of glyphs, which the double-width test below covers for 40 columns. Cells
                // outside the area are border: blanks on palette register 0.
                TerminalCell want = inside ? TerminalScreen::wanted(screen, ar, ac)
                                           : TerminalCell{U' ', ANY_COLOUR, screen.palette[0], false};
                // ANY_COLOUR marks a colour that cannot be seen, such as the foreground of a
                // blank, and is not compared; blink goes with the foreground. Other colours pass
                // through shownRgb() first, because the model holds what the colour mode can show,
                // not the exact palette colour.
                bool same = got.glyph == want.glyph &&
                            (want.fore == ANY_COLOUR ||
                             (got.fore == shownRgb(look.colours, want.fore) && got.blink == want.blink)) &&
                            (want.back == ANY_COLOUR || got.back == shownRgb(look.colours, want.back));
                // Counts each mismatch but describes the first five only, so a wholly wrong screen
                // does not flood the log.
                if (!same && ++mismatches <= 5)
                    ADD_FAILURE() << "terminal row " << r << " column " << c << ": glyph U+" << std::hex
                                  << unsigned(got.glyph) << " fore " << got.fore << " back " << got.back
                                  << ", wanted U+" << unsigned(want.glyph);
            }
        }
        EXPECT_EQ(mismatches, 0);
        // After a write in the last column the logical cursor stands at width + 1 with the wrap
        // pending; the terminal keeps its cursor in the last column, so 81 becomes 80 and then,
        // counted from zero, 79.
        int cursorColumn = (screen.cursorColumn > screen.width ? screen.width : screen.cursorColumn) - 1;
        bool cursorFits = top() + screen.cursorRow - 1 < look.rows;
        EXPECT_EQ(vt.cursorVisible, cursorFits) << "cursor on row " << screen.cursorRow;
        if (!cursorFits) return;
        EXPECT_EQ(vt.row, top() + screen.cursorRow - 1);
        // At 40 columns each logical column takes two terminal columns, so column 5 starts 8
        // columns into the area.
        EXPECT_EQ(vt.column, left() + cursorColumn * (screen.width == 40 ? 2 : 1));
    }
};

// clang-format off
const TerminalLook LOOKS[] = {
    {80, 25, ColourMode::TrueColour, false},
    {80, 25, ColourMode::Ansi16, true},
    {101, 31, ColourMode::Cube256, false},
    {120, 40, ColourMode::TrueColour, true},
    {83, 26, ColourMode::Ansi16, false},
    {80, 24, ColourMode::TrueColour, false},   // a row short: rows 1..24
    {100, 24, ColourMode::Cube256, true},
};
// clang-format on

void randomCell(std::mt19937& random) {
    locate(int(random() % 25) + 1, int(random() % unsigned(screen.width)) + 1);
    setColour(int(random() % 32), int(random() % 8));
    writeText(std::string(1, char(random() % 256)));
}

TEST(TerminalScreen, ShowsWhatTheModelHoldsThroughManyChanges) {
    for (const TerminalLook& look : LOOKS) {
        SCOPED_TRACE(testing::Message() << look.columns << " x " << look.rows << " mode " << int(look.colours));
        TestConsole console;
        Shown shown(look);
        // The seed depends on the size alone, so a failure can be repeated; both 80 x 25 looks use
        // 585.
        std::mt19937 random(look.columns * 7 + look.rows);
        for (int code = 0; code < 256; ++code) {  // every code once, as a glyph
            setColour(code % 16, code / 32);
            writeText(std::string(1, char(code)));
        }
        shown.render();
        shown.expectShowsModel();
        for (int round = 0; round < 40; ++round) {
            // Rounds 15 to 29 run at 40 columns, so the renderer has to cope with both switches,
            // with palette changes at either width (rounds 3, 10, 17, 24, 31 and 38) and with a
            // forced repaint in between.
            if (round == 15) setWidth(40);
            if (round == 30) setWidth(80);
            int changes = int(random() % 30);
            for (int i = 0; i < changes; ++i) randomCell(random);
            if (round % 7 == 3) setPalette(int(random() % 16), int(random() % 64));
            if (round == 20) shown.view.invalidate();
            shown.render();
            shown.expectShowsModel();
        }
    }
}

TEST(TerminalScreen, AnUnchangedScreenSendsNothing) {
    TestConsole console;
    Shown shown({100, 30, ColourMode::TrueColour, false});
    writeText("Zandrovia"_cp);
    EXPECT_FALSE(shown.render().empty());
    EXPECT_EQ(shown.render(), "");
    locate(screen.cursorRow, screen.cursorColumn);  // a new version, nothing new to show
    EXPECT_EQ(shown.render(), "");
    setColour(12, 4);
    locate(1, 1);
    writeText("Z");  // the same glyph in a colour that differs only where nothing shows it
    // The nine letters left the cursor in column 10 too, so the bytes sent can only be due to the
    // changed cell.
    locate(1, 10);
    EXPECT_NE(shown.render(), "");
}

TEST(TerminalScreen, OneChangedCellIsOneShortUpdate) {
    for (int width : {80, 40}) {
        SCOPED_TRACE(width);
        TestConsole console;
        setWidth(width);
        Shown shown({100, 30, ColourMode::TrueColour, false});
        for (int row = 1; row <= 20; ++row) {
            locate(row, 1);
            setColour(row % 16, row % 8);
            writeText(std::string(std::size_t(width), char('A' + row)));
        }
        locate(24, 1);
        shown.render();
        locate(7, 13);
        setColour(14, 1);
        writeText("@");
        locate(24, 1);
        std::string bytes = shown.render();
        EXPECT_LE(bytes.size(), 64u);
        // Row 7, column 13 is (6, 12) from zero. With margins of 2 rows and 10 columns it lands in
        // terminal row 8, column 22, or in columns 34 and 35 at 40 columns.
        int column = shown.left() + 12 * (width == 40 ? 2 : 1);
        std::set<std::pair<int, int>> expected = {{shown.top() + 6, column}};
        if (width == 40) expected.insert({shown.top() + 6, column + 1});  // the blank half takes the new background
        EXPECT_EQ(shown.vt.written, expected);
        shown.expectShowsModel();
    }
}

TEST(TerminalScreen, APaletteChangeRepaintsExactlyTheCellsInThatColour) {
    for (int width : {80, 40}) {
        SCOPED_TRACE(width);
        TestConsole console;
        setWidth(width);
        Shown shown({110, 29, ColourMode::Cube256, false});
        // Pairs of foreground and background. Register 4 is the foreground in two, the background
        // in one and absent from the other two, whose cells must stay as they are.
        const int COLOURS[][2] = {{4, 0}, {12, 4}, {2, 7}, {4, 1}, {15, 0}};
        for (int row = 1; row <= 20; ++row) {
            locate(row, 1);
            setColour(COLOURS[row % 5][0], COLOURS[row % 5][1]);
            // Blanks hide the foreground and code 219, a full block, hides the background, so
            // register 4 can be in a cell's attribute without being seen. As 5 and 3 share no
            // factor, rows 1 to 15 go through all fifteen pairings of colours and text.
            writeText(std::string(std::size_t(width / 2), char(row % 3 == 0 ? ' ' : row % 3 == 1 ? 219 : 'x')));
        }
        shown.render();
        std::set<std::pair<int, int>> expected;
        for (int r = 0; r < SCREEN_ROWS; ++r)
            for (int c = 0; c < SCREEN_MAX_COLUMNS; ++c) {
                TerminalCell cell = TerminalScreen::wanted(screen, r, c);
                const ScreenCell& model = screen.cells[r][width == 40 ? c / 2 : c];
                // The low four bits of attr are the foreground and the next three the background.
                // A cell counts only if it uses register 4 and that part is visible: a block in 12
                // on 4 does not.
                if ((cell.fore != ANY_COLOUR && (model.attr & 15) == 4) ||
                    (cell.back != ANY_COLOUR && ((model.attr >> 4) & 7) == 4))
                    expected.insert({shown.top() + r, shown.left() + c});
            }
        // Two empty sets would compare equal and prove nothing.
        ASSERT_FALSE(expected.empty());
        setPalette(4, 60);
        shown.render();
        EXPECT_EQ(shown.vt.changed, expected);  // others may be written again as a cheap move, unchanged
        shown.expectShowsModel();
    }
}

TEST(TerminalScreen, TheBorderTakesRegisterZerosColour) {
    for (bool bce : {false, true}) {
        TestConsole console;
        Shown shown({100, 31, ColourMode::TrueColour, bce});
        setColour(7, 1);
        clearScreen();  // nothing inside shows register 0
        shown.render();
        shown.expectShowsModel();
        setPalette(0, 63);
        shown.render();
        shown.expectShowsModel();
        // The border's corner turns white with value 63, while the area keeps the blue of register
        // 1.
        EXPECT_EQ(shown.vt.at(0, 0).back, 0xFFFFFF);
        EXPECT_EQ(shown.vt.at(shown.top(), shown.left()).back, 0x0000AA);
        setPalette(0, 0);
        shown.render();
        shown.expectShowsModel();
        EXPECT_EQ(shown.vt.at(30, 99).back, 0);
    }
}

TEST(TerminalScreen, DoubleWidthCellsContinueOnlyWhatRunsSideways) {
    // clang-format off
    const struct { uint8_t code; char32_t left, right; } CASES[] = {
        {219, U'█', U'█'}, {177, U'▒', U'▒'}, {205, U'═', U'═'}, {196, U'─', U'─'}, {201, U'╔', U'═'},
        {200, U'╚', U'═'}, {187, U'╗', U' '}, {218, U'┌', U'─'}, {186, U'║', U' '}, {221, U'█', U' '},
        {222, U' ', U'█'}, {1, U'☺', U' '}, {'A', U'A', U' '}, {0, U' ', U' '},
    };
    // clang-format on
    TestConsole console;
    setWidth(40);
    for (const auto& c : CASES) {
        // Column 5 at 40 columns covers terminal columns 8 and 9 from zero. The right half repeats
        // only what reaches the cell's right edge: code 201 gives ═ after ╔, but 187 a blank after
        // ╗.
        locate(3, 5);
        writeText(std::string(1, char(c.code)));
        EXPECT_EQ(TerminalScreen::wanted(screen, 2, 8).glyph, c.left) << int(c.code);
        EXPECT_EQ(TerminalScreen::wanted(screen, 2, 9).glyph, c.right) << int(c.code);
    }
}

// COLORTERM decides first, then a 256color name or a count of 256, and 16 colours are the
// fallback. A COLORTERM of "yes" settles nothing, and null for either variable is accepted.
TEST(TerminalScreen, TheColourModeFollowsTheTerminalsWord) {
    // clang-format off
    const struct { const char* colorterm; const char* term; int colours; ColourMode mode; } CASES[] = {
        {"truecolor", "xterm", 8, ColourMode::TrueColour},
        {"24bit", "screen", 0, ColourMode::TrueColour},
        {"yes", "xterm-256color", 0, ColourMode::Cube256},
        {nullptr, "tmux", 256, ColourMode::Cube256},
        {nullptr, "linux", 8, ColourMode::Ansi16},
        {nullptr, nullptr, 0, ColourMode::Ansi16},
    };
    // clang-format on
    for (const auto& c : CASES)
        EXPECT_EQ(chooseColourMode(c.colorterm, c.term, c.colours), c.mode) << (c.term ? c.term : "no TERM");
}

TEST(TerminalScreen, ATooSmallTerminalGetsTheRequestAndThenEverything) {
    TestConsole console;
    Shown shown({60, 20, ColourMode::TrueColour, false});
    ASSERT_TRUE(shown.view.tooSmall());
    std::string request = shown.view.renderTooSmall();
    EXPECT_NE(request.find("80 x 24"), std::string::npos);
    EXPECT_NE(request.find("(60 x 20)"), std::string::npos);
    shown.vt.feed(request);
    EXPECT_TRUE(shown.vt.errors.empty());
    shown.resize({90, 26, ColourMode::TrueColour, false});
    writeText("Zandrovia 1.1a");
    shown.render();
    shown.expectShowsModel();
}

TEST(TerminalScreen, ATerminalARowShortAsksOnlyWhileRowTwentyFiveHoldsSomething) {
    TestConsole console;
    Shown shown({80, 24, ColourMode::TrueColour, false});
    EXPECT_FALSE(shown.view.tooSmall());
    Shown tall({80, 25, ColourMode::TrueColour, false});
    Shown narrow({79, 24, ColourMode::TrueColour, false});
    EXPECT_TRUE(narrow.view.tooSmall());
    Shown lower({80, 23, ColourMode::TrueColour, false});
    EXPECT_TRUE(lower.view.tooSmall());
    struct Case {
        const char* what;
        int width;
        int fore, back;
        std::string text;
        bool lacks;
    };
    // clang-format off
    const Case CASES[] = {
        {"blanks", 80, 7, 0, std::string(80, ' '), false},
        {"blanks in colour", 80, 14, 4, std::string(80, ' '), false},
        {"code 0 and code 255", 80, 7, 0, std::string("\0\xff", 2), false},
        {"a letter in the last column", 80, 7, 0, std::string(79, ' ') + "x", true},
        {"a block", 40, 4, 0, "\xdb", true},
        {"a letter at 40 columns", 40, 7, 0, "a", true},
    };
    // clang-format on
    for (const Case& c : CASES) {
        SCOPED_TRACE(c.what);
        setWidth(c.width);
        setColour(c.fore, c.back);
        // Eighty characters from column 1 end in the last column with the wrap pending, so row 25
        // does not scroll away before it is examined.
        locate(25, 1);
        writeText(c.text);
        // What counts is a visible glyph, not a colour: blanks in 14 on 4 do not call for a taller
        // terminal, one x in column 80 does.
        EXPECT_EQ(shown.view.lacksRowFor(screen), c.lacks);
        EXPECT_FALSE(tall.view.lacksRowFor(screen));
        std::string request = shown.view.renderTooSmall(SCREEN_ROWS);
        EXPECT_NE(request.find("at least 80 x 25"), std::string::npos);
    }
}

TEST(TerminalScreen, TheCursorHidesOnlyOnTheRowTheTerminalLacks) {
    TestConsole console;
    Shown shown({90, 24, ColourMode::TrueColour, false});
    writeText("Zandrovia"_cp);
    shown.render();
    shown.expectShowsModel();
    EXPECT_TRUE(shown.vt.cursorVisible);
    locate(24, 80);
    writeText("x");  // the wrap is pending on row 24: the cursor stays in its last column
    shown.render();
    shown.expectShowsModel();
    locate(25, 1);
    shown.render();
    shown.expectShowsModel();
    EXPECT_FALSE(shown.vt.cursorVisible);
    EXPECT_EQ(shown.render(), "");  // hidden once, not at every render
    locate(3, 5);
    shown.render();
    shown.expectShowsModel();
    EXPECT_TRUE(shown.vt.cursorVisible);
}

TEST(TerminalScreen, TheLastScreenAsTextKeepsItsNonBlankRows) {
    TestConsole console;
    EXPECT_EQ(screenAsText(screen), "");  // a cleared screen says nothing
    locate(1, 1);
    writeText("KORVAX.MAP not found."_cp);
    locate(3, 4);
    writeText("Espa\xa4ol \x01");
    locate(25, 80);
    writeText("z");
    locate(10, 1);
    writeText(std::string("\0\xff  ", 4));  // blanks of every kind
    // Blank rows vanish without leaving an empty line, so row 3 follows row 1. Leading blanks stay
    // and trailing ones go, which puts 79 spaces before the z of column 80.
    EXPECT_EQ(screenAsText(screen), "KORVAX.MAP not found.\n   Español ☺\n" + std::string(79, ' ') + "z\n");
    setWidth(40);
    locate(2, 40);
    writeText("!");
    // Changing the width cleared the earlier rows, and at 40 columns each cell gives one
    // character, not two.
    EXPECT_EQ(screenAsText(screen), std::string(39, ' ') + "!\n");
}

}  // namespace
}  // namespace zandrovia
