// SPDX-License-Identifier: GPL-2.0-or-later
// panel.h: the status panel in columns 29..40 of the match screen. Rows 5p-4..5p-1 are
// player p's: name (shield mark at its end), energy bar, the X and Y position, gold
// and speed stars; rows 22..23 tell where a random item appeared. The
// intro draws it whole; after that each change of a player's record rewrites only its
// own field, so nothing here redraws the panel.
//
//   drawPanel(1);                 // name, full bar, position, "$ 0"
//   players[1].energy -= 1;
//   erasePanelEnergyCell(1);      // the cell of the unit just lost
#pragma once

namespace zandrovia {

inline constexpr int PANEL_COLUMN = 29;             // first column of every panel field
inline constexpr int PANEL_Y_COLUMN = 34;           // where "Y=" starts
inline constexpr int PANEL_NOTICE_ROW = 22;         // "ITEM AT"; the position is on the row below

int panelColour(int p);                 // 9, 12, 14, 8: player 4 is dark grey on the panel

// p's whole block as at the start of a match, a computer named "CPU" and its number;
// expects background 0.
void drawPanel(int p);
// "Y=" and then "X=", each followed by a blank that wipes a longer number's last digit.
void showPosition(int p);
// The gold count, written after the "$".
void showGold(int p);
// A star at column 41 - bulletInterval; expects the interval already lowered.
void showSpeedStar(int p);
// "S" at the end of the name row.
void showShield(int p);
// Blanks the bar cell of the unit just lost; expects energy already lowered.
void erasePanelEnergyCell(int p);
// Draws the bar cell of the unit just won back; expects energy already raised.
void addEnergyCell(int p);
// The bar full again, all 12 cells.
void refillEnergyBar(int p);
// " GAME OVER! " in place of the bar.
void showGameOver(int p);
// "ITEM AT" with the new item's row and column.
void showItemNotice(int row, int column);
// Blanks the item notice.
void clearItemNotice();

}  // namespace zandrovia
