// The status panel: every field written at its cells, in its colours, at the moment of
// the event that changes it.
#include "display/panel.h"

#include "console/console.h"
#include "display/wording.h"
#include "match/world.h"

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

void writeAt(int row, int column, const std::string& text) {
    locate(row, column);
    writeText(text);
    lineEnd();
}

}  // namespace

int panelColour(int p) { return PANEL_COLOURS[p]; }

void drawPanel(int p) {
    setColour(panelColour(p));
    writeAt(nameRow(p), PANEL_COLUMN, inLanguage(TEXT_PLAYER_NAME) + digits(p));
    setColour(BAR_COLOUR);
    writeAt(barRow(p), PANEL_COLUMN, fullBar());
    setColour(GOLD_COLOUR);
    writeAt(goldRow(p), PANEL_COLUMN, "$ 0");
    setColour(POSITION_COLOUR);
    writeAt(positionRow(p), PANEL_Y_COLUMN, "Y=" + digits(players[p].row));
    writeAt(positionRow(p), PANEL_COLUMN, "X=" + digits(players[p].column));
}

// The trailing blanks wipe the last digit of a longer number written before. "X=100"
// already reaches column 33, so its blank would wipe the "Y" of the field beside it:
// the X text stops short of the Y field.
void showPosition(int p) {
    setColour(POSITION_COLOUR, 0);
    writeAt(positionRow(p), PANEL_Y_COLUMN, "Y=" + digits(players[p].row) + " ");
    std::string x = "X=" + digits(players[p].column) + " ";
    writeAt(positionRow(p), PANEL_COLUMN, x.substr(0, PANEL_Y_COLUMN - PANEL_COLUMN));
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
    writeText("*");
}

void showShield(int p) {
    setColour(MARK_COLOUR, 0);
    locate(nameRow(p), 40);
    writeText("S");
}

void erasePanelEnergyCell(int p) {
    setColour(LOST_CELL_FORE, LOST_CELL_BACK);
    writeAt(barRow(p), PANEL_COLUMN + players[p].energy, " ");
}

void addEnergyCell(int p) {
    setColour(BAR_COLOUR);
    writeAt(barRow(p), PANEL_COLUMN - 1 + players[p].energy, "█"_cp);
}

void refillEnergyBar(int p) {
    setColour(BAR_COLOUR);
    writeAt(barRow(p), PANEL_COLUMN, fullBar());
}

void showGameOver(int p) {
    setColour(LOST_CELL_FORE, LOST_CELL_BACK);
    writeAt(barRow(p), PANEL_COLUMN, TEXT_GAME_OVER);
}

void showItemNotice(int row, int column) {
    setColour(MARK_COLOUR, 0);
    writeAt(PANEL_NOTICE_ROW, PANEL_COLUMN, inLanguage(TEXT_ITEM_AT));
    writeAt(PANEL_NOTICE_ROW + 1, PANEL_Y_COLUMN, "Y=" + digits(row));
    writeAt(PANEL_NOTICE_ROW + 1, PANEL_COLUMN, "X=" + digits(column));
}

void clearItemNotice() {
    setColour(MARK_COLOUR, 0);
    writeAt(PANEL_NOTICE_ROW, PANEL_COLUMN, spaces(7));
    writeAt(PANEL_NOTICE_ROW + 1, PANEL_COLUMN, spaces(11));
}

}  // namespace zandrovia
