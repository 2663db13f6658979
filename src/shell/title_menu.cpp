// SPDX-License-Identifier: GPL-2.0-or-later
// The title sequence (word flash, banner build-up, the banner hopping into place) and
// the main menu with its colour-cycling banner.
//
// Sections: texts and art, title sequence, menu.
#include "shell/title_menu.h"

#include "console/console.h"
#include "display/screen_text.h"
#include "flow/key_waits.h"
#include "keys/keyboard_config.h"
#include "match/sounds.h"
#include "match/state.h"
#include "shell/help.h"

namespace zandrovia {

namespace {

// Texts and art -----------------------------------------------------------------

// Three words flashed one by one, then the title itself in block letters.
const char* const TITLE_LEAD_IN = "GET SET GO";
const char* const LEAD_IN_WORDS[3] = {"GET", "SET", "GO "};

// bannerRows[r - 1]: rows 1..4 the first banner line, 11 letter cells of 4 characters
// and a blank; row 5 empty; rows 6..9 the second line, cells 8..11 only: a shot
// streaking away under the title.
// clang-format off
const char* const bannerRows[9] = {
    "█▄   ▀▀▀█ ▄▀▀▄ █▄ █ █▀▀▄ █▀▀▄ ▄▀▀▄ █  █ ▀█▀  ▄▀▀▄   ▄█ ",
    "███▄  ▄▀  █▄▄█ █▀▄█ █  █ █▄▄▀ █  █ █  █  █   █▄▄█ ▄███ ",
    "██▀  ▄▀   █  █ █ ▀█ █  █ █ ▀▄ █  █ ▀▄▄▀  █   █  █  ▀██ ",
    "▀    ▀▀▀▀ ▀  ▀ ▀  ▀ ▀▀▀  ▀  ▀  ▀▀   ▀▀  ▀▀▀  ▀  ▀    ▀ ",
    "",
    "                                                   ▄▄  ",
    "                                     ▄▄ ▄▄▄▄ ▄▄▄▄ ████ ",
    "                                     ▀▀ ▀▀▀▀ ▀▀▀▀ ████ ",
    "                                                   ▀▀  ",
};
// clang-format on
const int BANNER_CELLS = 11;

const Wording CREDITS = {"December 2026 - Ramiro Ezcurra for Quorvent Entertainment",
                         "Diciembre de 2026 - Ramiro Ezcurra para Quorvent Entertainment"};
const char* const MOTTO = "Screen 0 power unleashed!";
const char* const FOOTER = "Gotta blast 'em all !!";

enum : int { MENU_START = 18, MENU_OPTIONS = 19, MENU_HELP = 20, MENU_EXIT = 21 };
const Wording MENU_ENTRIES[4] = {{"Start", "Empezar"}, {"Options", "Opciones"}, {"Help", "Ayuda"}, {"Exit", "Salir"}};
const int MENU_COLUMN = 36, MARKER_COLUMN = 34;
const char MARKER = 16;  // ►

// Letter cell a (1..11) of banner row r (1..9): 4 characters.
std::string bannerCell(int r, int a) {
    std::string row = cp437(bannerRows[r - 1]);
    row.resize(5 * BANNER_CELLS, ' ');
    return row.substr(std::size_t(5 * a - 5), 4);
}

// Title sequence ----------------------------------------------------------------
// Every step ends with flushKeys(): the sequence cannot be cut short, and nothing
// pressed during it reaches the menu.
void playTitleSequence() {
    setColour(14, 0);
    clearScreen();
    for (int t = 0; t <= 6; ++t) {
        writeAt(13, 39, t % 2 == 1 ? cp437(LEAD_IN_WORDS[t / 2]) : spaces(3));
        playMusic(CUE_WORD_FLASH_STEP);
        flushKeys();
    }

    setColour(4);
    playMusic(CUE_BANNER_TEMPO);
    for (int a = 1; a <= BANNER_CELLS; ++a) {
        for (int r = 1; r <= 4; ++r) writeAt(11 + r, 38, bannerCell(r, a));
        playMusic(CUE_BANNER_STEP);
        flushKeys();
    }
    for (int a = 7; a <= BANNER_CELLS; ++a) {
        for (int r = 6; r <= 9; ++r) writeAt(6 + r, 38, bannerCell(r, a));
        playMusic(CUE_BANNER_STEP);
        flushKeys();
    }

    clearScreen();
    setColour(14);
    writeAt(1, 9, cp437(TITLE_LEAD_IN));
    playMusic(CUE_TITLE_TEMPO_BACK);
    setColour(9);
    // Each letter hops one cell to the right per step, erasing itself behind.
    for (int a = 1; a <= BANNER_CELLS; ++a) {
        for (int r = 1; r <= 4; ++r) {
            writeAt(r + 2, 5 * a + 5, bannerCell(r, a));
            writeAt(r + 2, 5 * a, spaces(5));
        }
        playMusic(CUE_BANNER_HOP);
        flushKeys();
    }
    for (int r = 3; r <= 6; ++r) writeAt(r, 60, spaces(5));
    for (int a = 8; a <= BANNER_CELLS; ++a) {
        for (int r = 6; r <= 9; ++r) {
            writeAt(r + 2, 5 * a + 10, bannerCell(r, a));
            writeAt(r + 2, 5 * a + 5, spaces(5));
        }
        playMusic(CUE_BANNER_HOP);
        flushKeys();
    }
    playMusic(CUE_TITLE_END);
}

// Menu --------------------------------------------------------------------------
struct MenuState {
    int menuRow;
    int bannerColour;       // 1..15, never black
    int bannerCountdown;    // passes left before the banner is drawn again
    float menuShownAt;      // the idle replay counts from here
};

void drawMenuScreen(MenuState& menu) {
    setColour(14);
    writeAt(1, 9, cp437(TITLE_LEAD_IN));
    setColour(7);
    writeAt(15, 9, inLanguage(CREDITS));
    writeAt(16, 9, cp437(MOTTO));
    writeAt(23, 9, cp437(FOOTER));
    setColour(4);
    for (int i = 0; i < 4; ++i) writeAt(MENU_START + i, MENU_COLUMN, inLanguage(MENU_ENTRIES[i]));
    menu.menuRow = MENU_START;
    setColour(13);
    writeAt(menu.menuRow, MARKER_COLUMN, std::string(1, MARKER));
    menu.menuShownAt = float(clockSeconds());
    flushKeys();
    menu.bannerColour = 1;
    menu.bannerCountdown = 1;
}

// The colour advances for each of the 99 (row, cell) pairs, written or not, so each
// redraw starts 99 mod 15 = 9 colours further on.
void drawBanner(MenuState& menu) {
    for (int r = 1; r <= 9; ++r) {
        for (int a = 1; a <= BANNER_CELLS; ++a) {
            setColour(menu.bannerColour);
            if (r <= 4) writeAt(r + 2, 5 * a + 5, bannerCell(r, a));
            if (r >= 6 && a >= 8) writeAt(r + 2, 5 * a + 10, bannerCell(r, a));
            if (++menu.bannerColour == 16) menu.bannerColour = 1;
        }
    }
}

void moveMarker(MenuState& menu, int step) {
    writeAt(menu.menuRow, MARKER_COLUMN, " ");
    menu.menuRow += step;
    if (menu.menuRow < MENU_START) menu.menuRow = MENU_EXIT;
    if (menu.menuRow > MENU_EXIT) menu.menuRow = MENU_START;
    setColour(13);
    writeAt(menu.menuRow, MARKER_COLUMN, std::string(1, MARKER));
}

// Runs the menu until Start (true) or until it has been left alone too long (false).
bool runMenu() {
    MenuState menu{};
    drawMenuScreen(menu);
    for (;;) {
        if (--menu.bannerCountdown == 0) {
            menu.bannerCountdown = 2;
            drawBanner(menu);
        }
        playMusic(CUE_MENU_PASS);
        std::string key = pollKey();
        if (key == extendedKey(SCAN_UP)) {
            moveMarker(menu, -1);
        } else if (key == extendedKey(SCAN_DOWN)) {
            moveMarker(menu, +1);
        } else if (key == std::string(1, KEY_ENTER)) {
            playMusic(CUE_MENU_ENTER);
            switch (menu.menuRow) {
                case MENU_START: return true;
                case MENU_OPTIONS:
                    runKeyboardConfiguration();
                    drawMenuScreen(menu);
                    break;
                case MENU_HELP:
                    clearScreen();
                    showHelp();
                    drawMenuScreen(menu);
                    break;
                case MENU_EXIT:
                    setColour(7, 0);
                    clearScreen();
                    endProgram();
            }
        }
        if (timeElapsed(15, menu.menuShownAt) == 1) return false;
    }
}

}  // namespace

void runTitleAndMenu() {
    playMusic(CUE_TITLE_TEMPO);
    do playTitleSequence();
    while (!runMenu());
}

}  // namespace zandrovia
