// SPDX-License-Identifier: GPL-2.0-or-later
// The status panel: every field written at its cells, in its colours, at the moment of
// the event that changes it.
#include "display/panel.h"

#include "console/console.h"
#include "display/computer_names.h"
#include "display/screen_text.h"
#include "match/state.h"

namespace zandrovia {

namespace {

const Wording TEXT_PLAYER_NAME = {"PLAYER ", "JUGADOR "};
const Wording TEXT_ITEM_AT = {"ITEM AT", "ITEM EN"};
const char* const TEXT_GAME_OVER = " GAME OVER! ";     // the same in both languages

constexpr int PANEL_COLOURS[MAX_PLAYERS + 1] = {0, 9, 12, 14, 8};
constexpr int BAR_COLOUR = 4;
constexpr int LOST_CELL_FORE = 0, LOST_CELL_BACK = 7;
constexpr int POSITION_COLOUR = 7;
constexpr int GOLD_COLOUR = 14;
constexpr int MARK_COLOUR = 15;                         // stars, shield mark, item notice

int nameRow(int p) { return 5 * p - 4; }
int barRow(int p) { return 5 * p - 3; }
int positionRow(int p) { return 5 * p - 2; }
int goldRow(int p) { return 5 * p - 1; }

std::string digits(int value) { return trimLeft(numberText(value)); }

std::string fullBar() { return repeatChar(MAX_ENERGY, "█"_cp); }

}  // namespace

int panelColour(int p) { return PANEL_COLOURS[p]; }

void drawPanel(int p) {
    setColour(panelColour(p));
    writeLineAt(nameRow(p), PANEL_COLUMN,
                computerLevel[p] == LEVEL_KEYBOARD ? inLanguage(TEXT_PLAYER_NAME) + digits(p) : computerName(p));
    setColour(BAR_COLOUR);
    writeLineAt(barRow(p), PANEL_COLUMN, fullBar());
    setColour(GOLD_COLOUR);
    writeLineAt(goldRow(p), PANEL_COLUMN, "$ 0"_cp);
    setColour(POSITION_COLOUR);
    writeLineAt(positionRow(p), PANEL_Y_COLUMN, "Y="_cp + digits(players[p].row));
    writeLineAt(positionRow(p), PANEL_COLUMN, "X="_cp + digits(players[p].column));
}

// The trailing blanks wipe the last digit of a longer number written before. "X=100"
// already reaches column 33, so its blank would wipe the "Y" of the field beside it:
// the X text stops short of the Y field.
void showPosition(int p) {
    setColour(POSITION_COLOUR, 0);
    writeLineAt(positionRow(p), PANEL_Y_COLUMN, "Y="_cp + digits(players[p].row) + " ");
    std::string x = "X="_cp + digits(players[p].column) + " ";
    writeLineAt(positionRow(p), PANEL_COLUMN, x.substr(0, PANEL_Y_COLUMN - PANEL_COLUMN));
}

void showGold(int p) {
    setColour(GOLD_COLOUR, 0);
    locate(goldRow(p), PANEL_COLUMN + 1);
    writeNumber(players[p].gold);
    lineEnd();
}

void showSpeedStar(int p) {
    setColour(MARK_COLOUR, 0);
    locate(goldRow(p), 41 - players[p].bulletInterval);
    writeText("*"_cp);
}

void showShield(int p) {
    setColour(MARK_COLOUR, 0);
    locate(nameRow(p), 40);
    writeText("S"_cp);
}

void erasePanelEnergyCell(int p) {
    setColour(LOST_CELL_FORE, LOST_CELL_BACK);
    writeLineAt(barRow(p), PANEL_COLUMN + players[p].energy, " ");
}

void addEnergyCell(int p) {
    setColour(BAR_COLOUR);
    writeLineAt(barRow(p), PANEL_COLUMN - 1 + players[p].energy, "█"_cp);
}

void refillEnergyBar(int p) {
    setColour(BAR_COLOUR);
    writeLineAt(barRow(p), PANEL_COLUMN, fullBar());
}

void showGameOver(int p) {
    setColour(LOST_CELL_FORE, LOST_CELL_BACK);
    writeLineAt(barRow(p), PANEL_COLUMN, cp437(TEXT_GAME_OVER));
}

void showItemNotice(int row, int column) {
    setColour(MARK_COLOUR, 0);
    writeLineAt(PANEL_NOTICE_ROW, PANEL_COLUMN, inLanguage(TEXT_ITEM_AT));
    writeLineAt(PANEL_NOTICE_ROW + 1, PANEL_Y_COLUMN, "Y="_cp + digits(row));
    writeLineAt(PANEL_NOTICE_ROW + 1, PANEL_COLUMN, "X="_cp + digits(column));
}

void clearItemNotice() {
    setColour(MARK_COLOUR, 0);
    writeLineAt(PANEL_NOTICE_ROW, PANEL_COLUMN, spaces(7));
    writeLineAt(PANEL_NOTICE_ROW + 1, PANEL_COLUMN, spaces(11));
}

}  // namespace zandrovia
