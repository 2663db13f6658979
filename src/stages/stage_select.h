// stage_select.h: the choice of stage and player count before a match.
//
//   openStageFile();
//   chooseStageAndPlayers();      // Board loaded, playerCount 2..4
//   setUpMatch();
#pragma once

namespace zandrovia {

// Called by the shell loop after openStageFile(): asks for the stage (1..stageCount),
// loads it with loadStage(), then asks for the player count (2..4). On return the
// Board holds the stage and playerCount is set; rows 1..5 of the screen show the choices.
void chooseStageAndPlayers();

}  // namespace zandrovia
