// SPDX-License-Identifier: GPL-2.0-or-later
// The stage and player-count screen: two number fields changed by arrows, "+" and "-".
#include "stages/stage_select.h"

#include "console/console.h"
#include "display/screen_text.h"
#include "match/state.h"
#include "stages/stage_file.h"

#include <string>

namespace zandrovia {

namespace {

// Asks for the stage, loads it, then asks for the number of players, leaving the answers in
// selectedStage and playerCount. openStageFile has to run first, since it sets the stage count
// used as upper limit and opens the source that loadStage reads. Both questions share
// chooseNumber, which changes the variable in place and redraws it after each step.
const Wording STAGE_PROMPT = {"STAGE SELECT [Left/Right]:", "ELIJA EL ESCENARIO [Izq/Der]:"};
const Wording PLAYER_PROMPT = {"HOW MANY PLAYERS? [Left/Right]:", "ELIJA CANTIDAD DE JUGADORES [Izq/Der]:"};

void showNumber(int row, int value) {
    setColour(15);
    locate(row, 1);
    writeNumber(value);
    lineEnd();
}

// Polls until Enter, moving value within low..high; no wrap-around, no sound.
void chooseNumber(int row, int16_t& value, int low, int high) {
    const std::string next[] = {extendedKey(SCAN_UP), extendedKey(SCAN_RIGHT), "+"};
    const std::string previous[] = {extendedKey(SCAN_DOWN), extendedKey(SCAN_LEFT), "-"};
    for (;;) {
        std::string key = upperCase(pollKey());
        if (key == std::string(1, KEY_ENTER)) return;
        bool up = key == next[0] || key == next[1] || key == next[2];
        bool down = key == previous[0] || key == previous[1] || key == previous[2];
        // With a stageCount of 0 and value 1 neither test passes, so 1 stays until Enter.
        if (up && high > value) {
            ++value;
            showNumber(row, value);
        } else if (down && value > low) {
            --value;
            showNumber(row, value);
        }
    }
}

}  // namespace

void chooseStageAndPlayers() {
    clearScreen();
    setColour(7, 0);
    writeText(inLanguage(STAGE_PROMPT));
    lineEnd();
    showNumber(2, selectedStage);
    chooseNumber(2, selectedStage, 1, stageCount);
    // loadStage closes the file, so another choice needs openStageFile again.
    loadStage(selectedStage);

    playerCount = 2;
    locate(4, 1);
    setColour(7, 0);
    writeText(inLanguage(PLAYER_PROMPT));
    lineEnd();
    showNumber(5, playerCount);
    chooseNumber(5, playerCount, 2, MAX_PLAYERS);
}

}  // namespace zandrovia
