// SPDX-License-Identifier: GPL-2.0-or-later
// The logo intro: shaded bands wipe the screen grey, a frame grows line by line, and
// four panels in red, blue, magenta and green light up one by one, each with a note.
// The panels are drawn while their colours are mapped to grey, so the palette reveals
// them. Then the maker line flickers until four seconds pass or a key comes.
//
// Sections: art, wipe, frame, panels, maker line.
#include "shell/logo_intro.h"

#include "console/console.h"
#include "display/screen_text.h"
#include "flow/key_waits.h"
#include "match/sounds.h"

namespace zandrovia {

namespace {

// Art ---------------------------------------------------------------------------
enum : int { LOGO_RED = 4, LOGO_BLUE = 1, LOGO_MAGENTA = 5, LOGO_GREEN = 2, LOGO_GREY = 7, LOGO_BLACK = 0 };

struct LogoPanel {
    int colour;
    int letterRow, letterColumn;    // top left of the letter, 9 columns by 5 rows
    int bandRow, bandColumn;        // a solid band of the panel colour, 15 columns
    const char* letter[5];          // UTF-8
};

// Q V / R T, each letter centred in its panel with a band along the logo's outer edge.
// clang-format off
const LogoPanel PANELS[4] = {
    {LOGO_RED, 5, 26, 4, 23, {"▄█▀▀▀▀▀█▄", "██     ██", "██  ▄▄ ██", "▀█▄▄▄████", "        ▀"}},
    {LOGO_BLUE, 5, 42, 4, 39, {"██     ██", "██     ██", " ██   ██ ", "  ██▄██  ", "   ▀▀▀   "}},
    {LOGO_MAGENTA, 13, 26, 18, 23, {"██▀▀▀▀▀█▄", "██     ██", "██▀▀▀██▀ ", "██    ▀█▄", "▀▀     ▀▀"}},
    {LOGO_GREEN, 13, 42, 18, 39, {"█████████", "   ███   ", "   ███   ", "   ███   ", "   ▀▀▀   "}},
};
// clang-format on
const int BAND_WIDTH = 15;

// The drop shadow: five columns right of the frame from row 5, and below it from
// column 27; its top row shares the cells of the frame's bottom edge.
const int SHADOW_RIGHT_COLUMN = 55, SHADOW_RIGHT_TOP = 5;
const int SHADOW_BOTTOM_COLUMN = 27, SHADOW_BOTTOM_TOP = 19, SHADOW_LAST_ROW = 21, SHADOW_LAST_COLUMN = 59;

const char* const MAKER_LINE = "Q U O R V E N T   E N T E R T A I N M E N T ! ! !";
const char* const TRADE_MARK = "T M";

const char* const WIPE_BANDS[4] = {"░", "▒", "▓", "█"};

// A frame piece: one cell, then a line end, as the frame grows.
void piece(int row, int column, const char* glyph) { writeLineAt(row, column, cp437(glyph)); }

void rest() { playMusic(CUE_LOGO_STEP); }

// Wipe --------------------------------------------------------------------------
// Eight bands sweep down: four dark ones leading, four on grey trailing.
void wipe() {
    std::string bands[4];
    for (int b = 0; b < 4; ++b) bands[b] = repeatChar(80, cp437(WIPE_BANDS[b]));
    for (int i = 1; i <= 34; ++i) {
        flushKeys();
        for (int b = 0; b < 8; ++b) {
            int row = i - b;
            if (row < 1 || row > 23) continue;
            setColour(b < 4 ? 8 : 7, b < 4 ? 0 : 8);
            writeAt(row, 1, bands[b % 4]);
        }
        playMusic(CUE_LOGO_WIPE_STEP);
    }
}

// Frame -------------------------------------------------------------------------
void drawFrame() {
    for (int row = 3; row <= 18; ++row) {
        piece(row, 22, "▀");
        rest();
        piece(row, 22, "█");
        rest();
        flushKeys();
    }
    for (int column = 22; column <= 54; ++column) {
        piece(19, column, "▀");
        rest();
        flushKeys();
    }
    for (int row = 18; row >= 3; --row) {
        piece(row, 54, "▄");
        rest();
        piece(row, 54, "█");
        rest();
        flushKeys();
    }
    for (int column = 53; column >= 23; --column) {
        piece(3, column, "▀");
        rest();
        flushKeys();
    }
    // Both dividers at once; the upright one grows half a cell per step.
    int dividerRow = 3;
    for (int k = 1; k <= 31; ++k) {
        piece(11, 22 + k, "▀");
        if (k % 2 == 0) {
            piece(dividerRow, 38, "▀");
        } else {
            piece(dividerRow, 38, "█");
            ++dividerRow;
        }
        rest();
        flushKeys();
    }
    rest();
    rest();
}

// Panels ------------------------------------------------------------------------
void drawPanels() {
    for (const LogoPanel& panel : PANELS) {
        setColour(LOGO_BLACK, panel.colour);
        writeAt(panel.bandRow, panel.bandColumn, spaces(BAND_WIDTH));
        setColour(panel.colour, LOGO_GREY);
        for (int i = 0; i < 5; ++i) writeAt(panel.letterRow + i, panel.letterColumn, cp437(panel.letter[i]));
    }
    setColour(LOGO_BLACK, LOGO_GREY);
    std::string shadow = "█"_cp;
    for (int row = SHADOW_RIGHT_TOP; row <= SHADOW_LAST_ROW; ++row)
        writeAt(row, SHADOW_RIGHT_COLUMN, repeatChar(SHADOW_LAST_COLUMN - SHADOW_RIGHT_COLUMN + 1, shadow));
    for (int row = SHADOW_BOTTOM_TOP; row <= SHADOW_LAST_ROW; ++row)
        writeAt(row, SHADOW_BOTTOM_COLUMN, repeatChar(SHADOW_RIGHT_COLUMN - SHADOW_BOTTOM_COLUMN, shadow));
    rest();
    writeAt(3, 59, cp437(TRADE_MARK));
}

void reveal() {
    const char* const notes[4] = {CUE_LOGO_NOTE_1, CUE_LOGO_NOTE_2, CUE_LOGO_NOTE_3, CUE_LOGO_NOTE_4};
    for (int i = 0; i < 4; ++i) {
        setPalette(PANELS[i].colour, PANELS[i].colour);
        playMusic(notes[i]);
        setPalette(PANELS[i].colour, LOGO_GREY);
    }
    for (const LogoPanel& panel : PANELS) setPalette(panel.colour, panel.colour);
    playMusic(CUE_LOGO_CLOSE);
}

// Maker line --------------------------------------------------------------------
void showMakerLine() {
    const std::string line = cp437(MAKER_LINE);
    flushKeys();
    float start = float(clockSeconds());
    for (;;) {
        for (int c = 0; c <= 8; ++c) {
            setColour(c, LOGO_GREY);
            writeLineAt(23, 15, line);
        }
        if (timeElapsed(4, start) == 1) break;
        if (!pollKey().empty()) break;
    }
}

}  // namespace

void playLogoIntro() {
    for (const LogoPanel& panel : PANELS) setPalette(panel.colour, LOGO_GREY);
    wipe();
    playMusic(CUE_LOGO_TEMPO);
    setColour(LOGO_BLACK, LOGO_GREY);
    clearScreen();
    drawFrame();
    drawPanels();
    reveal();
    showMakerLine();
    setColour(7, 0);
    clearScreen();
}

}  // namespace zandrovia
