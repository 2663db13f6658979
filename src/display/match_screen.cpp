// SPDX-License-Identifier: GPL-2.0-or-later
// The match screen: where each window sits, what it shows of the Board, the glyphs of
// the tiles, and the frames, labels and texts of the opening and closing of a match.
//
// Sections: window table, glyphs, windows, flashes, start-of-match sequence,
// end-of-match sequence.
#include "display/match_screen.h"

#include "console/console.h"
#include "display/computer_names.h"
#include "display/screen_text.h"
#include "match/state.h"

namespace zandrovia {

namespace {

// Window table ----------------------------------------------------------------
// [playerCount - 2][p - 1]
// clang-format off
constexpr WindowPlace WINDOW_TABLE[3][MAX_PLAYERS] = {
    {{1, 1, 13}, {13, 1, 13}, {0, 0, 0}, {0, 0, 0}},
    {{1, 1, 6}, {1, 15, 6}, {13, 1, 13}, {0, 0, 0}},
    {{1, 1, 6}, {1, 15, 6}, {13, 1, 6}, {13, 15, 6}},
};
// clang-format on

// Glyphs ----------------------------------------------------------------------
// clang-format off
constexpr Glyph TILE_GLYPHS[TILE_SHIELD + 1] = {
    {' ', 0, 7},    // floor
    {1, 9, 7},      // player 1
    {1, 12, 7},     // player 2
    {1, 14, 7},     // player 3
    {1, 0, 7},      // player 4
    {219, 1, 0},    // wall
    {'*', 4, 7},    // bullet
    {177, 12, 4},   // brick
    {178, 9, 1},    // water
    {'O', 0, 7},    // coin: foreground by blinkPhase
    {'V', 11, 3},   // life
    {'B', 12, 1},   // bomb
    {'O', 0, 7},    // Orb
    {'M', 4, 7},    // mine
    {'F', 14, 3},   // Full-E
    {177, 15, 12},  // hard brick: background 12 shows as red
    {'S', 14, 4},   // shield
};
// clang-format on

// [blinkPhase], 1..13
constexpr uint8_t COIN_COLOURS[14] = {12, 12, 12, 14, 14, 14, 15, 15, 15, 14, 14, 14, 12, 12};

// Start-of-match sequence -----------------------------------------------------
const Wording TEXT_PRESS_ANY_KEY = {"    Press any key", "Presione alguna tecla"};
const Wording TEXT_PLAYER_LABEL = {"PLAYER ", "JUGADOR "};
constexpr int KEY_PROMPT_COLUMN = 4;
constexpr int KEY_PROMPT_WIDTH = 21;

constexpr int FRAME_COLOUR = 4;
constexpr int FILL_COLOUR = 3;
constexpr int LABEL_BACK = 3;
constexpr int FRAME_INSIDE = 25;

struct Label {
    int fore, row, column;
};

// [playerCount - 2][p - 1]
// clang-format off
constexpr Label LABELS[3][MAX_PLAYERS] = {
    {{9, 6, 10}, {12, 18, 10}, {0, 0, 0}, {0, 0, 0}},
    {{9, 6, 3}, {12, 6, 17}, {14, 18, 10}, {0, 0, 0}},
    {{9, 6, 3}, {12, 6, 17}, {14, 18, 3}, {0, 18, 17}},
};
// clang-format on

constexpr int COUNTDOWN_COLUMN = 13;
struct Fade {
    int step, fore;
};
constexpr Fade COUNTDOWN_FADES[] = {{50, 7}, {60, 8}, {70, 0}};
constexpr int GO_COLUMN = 12;

// Two windows side by side leave column 14 of the fill open.
std::string fill(bool split) {
    std::string block = "█"_cp;
    return split ? repeatChar(13, block) + " " + repeatChar(13, block) : repeatChar(27, block);
}

void writeCountdownNumber(int n) {
    locate(MESSAGE_ROW, COUNTDOWN_COLUMN);
    writeNumber(n);
    lineEnd();
}

}  // namespace

std::string frameSideText() { return "║"_cp + spaces(FRAME_INSIDE) + "║"_cp; }
std::string frameBottomText() { return "╚"_cp + repeatChar(FRAME_INSIDE, "═"_cp) + "╝"_cp; }
std::string frameTopText() { return "╔"_cp + repeatChar(FRAME_INSIDE, "═"_cp) + "╗"_cp; }

WindowPlace windowPlace(int count, int p) { return WINDOW_TABLE[count - 2][p - 1]; }

// A code the Board never holds shows like the outside, so it cannot pass for a tile.
Glyph tileGlyph(int code) {
    if (code < TILE_FLOOR || code > TILE_SHIELD) return OUTSIDE_GLYPH;
    Glyph glyph = TILE_GLYPHS[code];
    if (code == TILE_COIN) glyph.fore = COIN_COLOURS[blinkPhase >= 1 && blinkPhase <= 13 ? blinkPhase : 1];
    return glyph;
}

// Windows ---------------------------------------------------------------------
// Every cell is written every pass, nothing is kept from the pass before. Cells of one
// colour next to each other in a row go out as one text: the screen, the cursor and the
// colours end up exactly as with a placement and a colour setting per cell.
void drawWindows() {
    Glyph glyphs[TILE_SHIELD + 1];  // this pass's glyphs: the coin's colour is the same for all
    for (int code = 0; code <= TILE_SHIELD; ++code) glyphs[code] = tileGlyph(code);
    std::string run;
    for (int p = 1; p <= playerCount; ++p) {
        const WindowPlace place = windowPlace(playerCount, p);
        const int firstRow = players[p].row - WINDOW_HALF_HEIGHT;
        const int firstColumn = players[p].column - place.halfWidth;
        const int width = 2 * place.halfWidth + 1;
        for (int i = 0; i < WINDOW_ROWS; ++i) {
            const int row = firstRow + i;
            const bool rowOnPlayArea = row >= 1 && row <= BOARD_ROWS;
            locate(place.top + i, place.left);
            int fore = -1, back = -1;
            run.clear();
            for (int j = 0; j < width; ++j) {
                const int column = firstColumn + j;
                const bool onPlayArea = rowOnPlayArea && column >= 1 && column <= BOARD_COLUMNS;
                const unsigned code = onPlayArea ? unsigned(board[row][column]) : ~0u;
                const Glyph glyph = code <= TILE_SHIELD ? glyphs[code] : OUTSIDE_GLYPH;
                if (glyph.fore != fore || glyph.back != back) {
                    if (!run.empty()) writeText(run);
                    run.clear();
                    fore = glyph.fore;
                    back = glyph.back;
                    setColour(fore, back);
                }
                run += char(glyph.code);
            }
            writeText(run);
            lineEnd();
        }
    }
}

// Flashes ---------------------------------------------------------------------
void showHitFlash() { setPalette(0, HIT_FLASH_COLOUR); }
void showBombFlash() { setPalette(0, BOMB_FLASH_COLOUR); }
void endFlash() { setPalette(0, 0); }

// Start-of-match sequence -----------------------------------------------------
void openMatchScreen() { setWidth(40); }

void drawMatchFrames() {
    setColour(FRAME_COLOUR, 0);
    for (int r = 1; r <= 10; ++r) {
        writeLineAt(r, 1, frameSideText());
        writeLineAt(24 - r, 1, frameSideText());
    }
    writeLineAt(11, 1, frameBottomText());
    writeLineAt(13, 1, frameTopText());
}

void showKeyPrompt() {
    setColour(15);
    writeLineAt(MESSAGE_ROW, KEY_PROMPT_COLUMN, inLanguage(TEXT_PRESS_ANY_KEY));
}

void clearKeyPrompt() { writeLineAt(MESSAGE_ROW, KEY_PROMPT_COLUMN, spaces(KEY_PROMPT_WIDTH)); }

void drawOpeningStep(int k) {
    setColour(FILL_COLOUR);
    writeLineAt(k + 1, 1, fill(playerCount >= 3));
    setColour(FILL_COLOUR);
    writeLineAt(23 - k, 1, fill(playerCount >= 4));
    if (k > 0) {
        setColour(FRAME_COLOUR);
        writeLineAt(k, 1, frameBottomText());
        setColour(FRAME_COLOUR);
        writeLineAt(24 - k, 1, frameTopText());
    }
}

void drawLabels() {
    setColour(LABELS[0][0].fore, LABEL_BACK);  // player 1's colour, on cyan for every label
    for (int p = 1; p <= playerCount; ++p) {
        const Label& label = LABELS[playerCount - 2][p - 1];
        setColour(label.fore);
        if (computerLevel[p] == LEVEL_KEYBOARD) {
            writeLineAt(label.row, label.column, inLanguage(TEXT_PLAYER_LABEL) + trimLeft(numberText(p)));
        } else {  // a computer's label, its level on the row below
            writeLineAt(label.row, label.column, computerName(p));
            writeLineAt(label.row + 1, label.column, levelName(computerLevel[p]));
        }
    }
}

void showCountdownNumber(int n) {
    setColour(15, 0);
    writeCountdownNumber(n);
}

void fadeCountdownNumber(int n, int step) {
    for (const Fade& fade : COUNTDOWN_FADES) {
        if (step != fade.step) continue;
        setColour(fade.fore);
        writeCountdownNumber(n);
    }
}

void showGo() {
    setColour(15);
    writeLineAt(MESSAGE_ROW, GO_COLUMN, "GO !!"_cp);
}

void clearGo() { writeLineAt(MESSAGE_ROW, GO_COLUMN, spaces(5)); }

// End-of-match sequence -------------------------------------------------------
// Behind a frame edge that moves on, its old row turns into the frame's sides with
// blanks between: that is what wipes the windows, which no pass draws any longer.
void drawClosingFrames(int k, bool moves) {
    setColour(FRAME_COLOUR);
    if (!moves) return;
    if (k != 1) {
        writeLineAt(k - 1, 1, frameSideText());
        writeLineAt(25 - k, 1, frameSideText());
    }
    writeLineAt(k, 1, frameBottomText());
    writeLineAt(24 - k, 1, frameTopText());
}

void closeMatchScreen() {
    clearScreen();
    setWidth(80);
}

}  // namespace zandrovia
