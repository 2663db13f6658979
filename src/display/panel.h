// panel.h: the status panel, columns 29..40 of the match screen. Player p's block holds
// rows 5p-4..5p-1: name (and the shield mark), energy bar, "X=" and "Y=", gold and
// speed stars; rows 22..23 hold the random item notice. The panel is drawn once by the
// start-of-match sequence and then changed field by field by the rule causing each
// event; it is never redrawn as a whole during a match.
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

// Called by showMatchIntro for p = 1..playerCount, background 0: the initial block.
void drawPanel(int p);
// Called by tryMove (also when blocked) and relocatePlayer: "Y=" then "X=", each with a trailing blank.
void showPosition(int p);
// Called by a counted coin: the gold count after "$".
void showGold(int p);
// Called right after bulletInterval was lowered: the star at column 41 - bulletInterval.
void showSpeedStar(int p);
// Called by the shield pickup: "S" at the end of the name row.
void showShield(int p);
// Called by loseEnergyUnit with the energy already lowered: blanks the lost unit's cell.
void erasePanelEnergyCell(int p);
// Called by the life pickup with the energy already raised: draws that unit's cell.
void addEnergyCell(int p);
// Called by the Full-E pickup: all 12 cells of the bar.
void refillEnergyBar(int p);
// Called by eliminate: " GAME OVER! " over the whole bar.
void showGameOver(int p);
// Called by tickItemSpawner when an item is placed: "ITEM AT" and its position.
void showItemNotice(int row, int column);
// Called by tickItemSpawner 99 passes after the notice: blanks it.
void clearItemNotice();

}  // namespace zandrovia
