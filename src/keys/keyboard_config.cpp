// SPDX-License-Identifier: GPL-2.0-or-later
// The Options screen: a cursor over a table of four players' five keys, Enter to give a
// cell a new key, E and F for the two match options, and who plays each player: C turns
// the player under the cursor into a computer and back, L changes its level.
//
// Sections: texts, drawing, capture, navigation.
#include "keys/keyboard_config.h"

#include "console/console.h"
#include "display/computer_names.h"
#include "display/screen_text.h"
#include "keys/bindings.h"
#include "keys/key_names.h"
#include "match/sounds.h"
#include "match/state.h"

namespace zandrovia {

namespace {

// Texts -------------------------------------------------------------------------
struct PlacedWording {
    int row, column;        // column 0: the column of the line above
    Wording text;
};

const Wording TITLE = {"KEYBOARD  CONFIGURATION", "CONFIGURACIóN DEL TECLADO"};
const int TITLE_COLUMN_SPANISH = 28, TITLE_COLUMN_ENGLISH = 29;

// clang-format off
const PlacedWording INSTRUCTIONS[] = {
    {2, 3, {"Changing a key: move the cursor, press Enter and then the new key.",
            "Para cambiar una tecla, mueva el cursor, presione Enter y luego presione"}},
    {3, 3, {"Press Esc when you are done.", "la nueva tecla. Al terminar de configurar presione Esc."}},
    {19, 3, {"E key enables/disables the Orb. F key enables/disables the Full-E item.",
             "E activa y desactiva la Esfera. F activa y desactiva el item Full-E."}},
    {20, 3, {"Remember. Num Lock must be always on.", "Recuerde. Num Lock debe estar siempre activado."}},
    {22, 3, {"Multiplayer battle madness for you!", "Multiplayer battle madness for you!"}},
};
// clang-format on

const Wording PLAYER_HEADING = {"Player", "Jugador"};

// clang-format off
const Wording ACTION_LABELS[ACTIONS + 1] = {
    {"", ""}, {"UP", "ARRIBA"}, {"RIGHT", "DERECHA"}, {"DOWN", "ABAJO"}, {"LEFT", "IZQUIERDA"}, {"ACTION", "ACCIóN"},
};
// clang-format on

// Either language puts "FULL-E:" at column 32.
const Wording OPTION_LABELS = {"ORB:                       FULL-E:", "ESFERA:                    FULL-E:"};

// The "on" texts are padded to the length of the "off" texts so that each overwrites the other.
const Wording ORB_STATE[2] = {{"OFF", "DESACTIVADA"}, {"ON ", "ACTIVADA   "}};
const Wording FULL_E_STATE[2] = {{"OFF", "DESACTIVADO"}, {"ON ", "ACTIVADO   "}};

// One column of the grid per player, rows 6..16.
// clang-format off
const char* const GRID_COLUMN[] = {
    "┬───────────", "│           ", "┼───────────", "│           ", "┼───────────", "│           ",
    "┼───────────", "│           ", "┼───────────", "│           ", "┴───────────",
};
// clang-format on
const char* const GRID_LEFT_EDGE = "┌│├│├│├│├│└";
const char* const GRID_RIGHT_EDGE = "┐│┤│┤│┤│┤│┘";

const int NAME_FIELD = 10;
const int HEADING_WIDTH = 10;                   // "Jugador 4 ", the longer heading
const int COMPUTER_COLOUR = 13;                 // heading and level of a computer player
const int KEY_COLOUR = 2, IDLE_KEY_COLOUR = 8;  // a computer's keys do nothing: grey
const char MARKER = 16;  // ►

int cellRow(int action) { return 5 + 2 * action; }
int markerColumn(int player) { return 12 * player + 4; }
int nameColumn(int player) { return 12 * player + 5; }

// Drawing -----------------------------------------------------------------------
int keyColour(int p) { return computerLevel[p] == LEVEL_KEYBOARD ? KEY_COLOUR : IDLE_KEY_COLOUR; }

void drawKeyNamesOf(int p) {
    setColour(keyColour(p));
    for (int a = 1; a <= ACTIONS; ++a) writeAt(cellRow(a), nameColumn(p), keyName(keyBinding[p][a]));
}

void drawKeyNames() {
    for (int p = 1; p <= 4; ++p) drawKeyNamesOf(p);
}

// "Player 2" over the grid, or for a computer "CPU 2" with its level on the row above.
void drawHeading(int p) {
    if (computerLevel[p] == LEVEL_KEYBOARD) {
        setColour(9);
        writeAt(5, nameColumn(p), inLanguage(PLAYER_HEADING));
        writeNumber(p);
        return;
    }
    setColour(COMPUTER_COLOUR);
    const std::string name = computerName(p);
    writeAt(5, nameColumn(p), name + spaces(HEADING_WIDTH - int(name.size())));
    const std::string level = levelName(computerLevel[p]);
    writeAt(4, nameColumn(p), level + spaces(LEVEL_NAME_WIDTH - int(level.size())));
}

// After C: the heading, the level row and the key names in their new colours.
void drawPlayerKind(int p) {
    if (computerLevel[p] == LEVEL_KEYBOARD) {
        writeAt(4, nameColumn(p), spaces(LEVEL_NAME_WIDTH));
        writeAt(5, nameColumn(p), spaces(HEADING_WIDTH));
    }
    drawHeading(p);
    drawKeyNamesOf(p);
}

void drawOptionStates() {
    setColour(14);
    writeAt(17, 13, inLanguage(ORB_STATE[orbOption == 1]));
    writeAt(17, 40, inLanguage(FULL_E_STATE[fullEOption == 1]));
}

void drawScreen() {
    setColour(12);
    writeAt(1, 1, "╔"_cp + repeatChar(78, "═"_cp) + "╗"_cp);
    writeAt(23, 1, "╚"_cp + repeatChar(78, "═"_cp) + "╝"_cp);
    for (int row = 2; row <= 22; ++row) {
        writeAt(row, 1, "║"_cp);
        writeAt(row, 80, "║"_cp);
    }
    setColour(14);
    writeAt(1, language == 2 ? TITLE_COLUMN_SPANISH : TITLE_COLUMN_ENGLISH, inLanguage(TITLE));
    setColour(11);
    for (const PlacedWording& line : INSTRUCTIONS) writeAt(line.row, line.column, inLanguage(line.text));

    for (int p = 1; p <= 4; ++p) {
        drawHeading(p);
        setColour(7);
        for (int i = 0; i < 11; ++i) writeAt(6 + i, 12 * p + 3, cp437(GRID_COLUMN[i]));
    }
    std::string left = cp437(GRID_LEFT_EDGE), right = cp437(GRID_RIGHT_EDGE);
    for (int i = 0; i < 11; ++i) {
        writeAt(6 + i, 15, left.substr(i, 1));
        writeAt(6 + i, 63, right.substr(i, 1));
    }

    setColour(9);
    for (int a = 1; a <= ACTIONS; ++a) writeAt(cellRow(a), 5, inLanguage(ACTION_LABELS[a]));
    writeAt(17, 5, inLanguage(OPTION_LABELS));
    drawKeyNames();
    drawOptionStates();
}

// Capture -----------------------------------------------------------------------
void showName(int p, int a, const std::string& key) {
    setColour(keyColour(p));
    writeAt(cellRow(a), nameColumn(p), keyName(key));
}

// Blinks a "_" in the cell's name field until a key comes; Esc keeps the old binding.
// If some other cell had the new key, that cell takes over the edited cell's old one,
// so no key text stands twice.
void captureKey(int p, int a) {
    writeAt(cellRow(a), nameColumn(p), spaces(NAME_FIELD));
    std::string previousKey = keyBinding[p][a];
    std::string key;
    while (key.empty()) {
        writeAt(cellRow(a), nameColumn(p), "_"_cp);
        playMusic(CUE_CAPTURE_BLINK);
        writeAt(cellRow(a), nameColumn(p), " ");
        playMusic(CUE_CAPTURE_BLINK);
        key = upperCase(pollKey());
    }
    if (key == std::string(1, KEY_ESC)) {
        showName(p, a, keyBinding[p][a]);
        return;
    }
    std::string newKey = key;
    showName(p, a, newKey);
    keyBinding[p][a] = newKey;
    for (int i = 1; i <= 4; ++i) {
        for (int j = 1; j <= ACTIONS; ++j) {
            if ((i == p && j == a) || keyBinding[i][j] != newKey) continue;
            keyBinding[i][j] = previousKey;
            writeAt(cellRow(j), nameColumn(i), spaces(NAME_FIELD));
            showName(i, j, previousKey);
            break;
        }
    }
}

}  // namespace

// Navigation --------------------------------------------------------------------
void runKeyboardConfiguration() {
    clearScreen();
    playMusic(CUE_KEYS_TEMPO);
    drawScreen();
    int cursorAction = 1, cursorPlayer = 1;

    auto blankMarker = [&] { writeAt(cellRow(cursorAction), markerColumn(cursorPlayer), " "); };
    for (;;) {
        // Red and at once white again: run as a loop, the marker flickers.
        setColour(4);
        writeAt(cellRow(cursorAction), markerColumn(cursorPlayer), std::string(1, MARKER));
        setColour(15);
        writeAt(cellRow(cursorAction), markerColumn(cursorPlayer), std::string(1, MARKER));

        std::string key = upperCase(pollKey());
        if (key == "F") {
            fullEOption = fullEOption == 1 ? 0 : 1;
            drawOptionStates();
        } else if (key == "E") {
            orbOption = orbOption == 1 ? 0 : 1;
            drawOptionStates();
        } else if (key == "C") {
            int16_t& level = computerLevel[cursorPlayer];
            level = level == LEVEL_KEYBOARD ? defaultComputerLevel : int16_t(LEVEL_KEYBOARD);
            drawPlayerKind(cursorPlayer);
        } else if (key == "L" && computerLevel[cursorPlayer] != LEVEL_KEYBOARD) {
            int16_t& level = computerLevel[cursorPlayer];  // easy, normal, hard, easy again; random keys to easy
            level = level >= LEVEL_HARD ? int16_t(LEVEL_EASY) : int16_t(level + 1);
            drawHeading(cursorPlayer);
        } else if (key == extendedKey(SCAN_UP)) {
            blankMarker();
            if (cursorAction > 1) --cursorAction;
        } else if (key == extendedKey(SCAN_DOWN)) {
            blankMarker();
            if (cursorAction < ACTIONS) ++cursorAction;
        } else if (key == extendedKey(SCAN_LEFT)) {
            blankMarker();
            if (cursorPlayer > 1) --cursorPlayer;
        } else if (key == extendedKey(SCAN_RIGHT)) {
            blankMarker();
            if (cursorPlayer < 4) ++cursorPlayer;
        } else if (key == std::string(1, KEY_ENTER)) {
            captureKey(cursorPlayer, cursorAction);
        } else if (key == std::string(1, KEY_ESC)) {
            clearScreen();
            return;
        }
    }
}

}  // namespace zandrovia
