// SPDX-License-Identifier: GPL-2.0-or-later
// stage_select.h: the screen that picks the stage and how many play.
//
//   openStageFile();
//   chooseStageAndPlayers();      // Board loaded, playerCount 2..4
//   setUpMatch();
#pragma once

namespace zandrovia {

// Expects the stage file open. Asks for a stage within 1..stageCount and loads it, then
// for 2..4 players; returns with the Board loaded, playerCount set and both answers on
// rows 1..5.
void chooseStageAndPlayers();

}  // namespace zandrovia
