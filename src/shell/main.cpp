// SPDX-License-Identifier: GPL-2.0-or-later
// main: the program in the order it runs. Language, logo and default keys once, then
// menu, stage and match over and over; the program ends inside the loop, through the
// menu's Exit or a stage file that cannot be used.
#include "computers/computer_options.h"
#include "console/console.h"
#include "display/match_screen.h"
#include "flow/match_sequences.h"
#include "game/main_loop.h"
#include "keys/bindings.h"
#include "keys/key_settings.h"
#include "match/setup.h"
#include "shell/fingerprint.h"
#include "shell/logo_intro.h"
#include "shell/pad_keys.h"
#include "shell/seat_keys.h"
#include "shell/startup.h"
#include "shell/title_menu.h"
#include "stages/stage_file.h"
#include "stages/stage_select.h"

#include <vector>

int main(int argc, char** argv) {
    using namespace zandrovia;
    static const std::vector<OptionRow> gameOptions = [] {
        std::vector<OptionRow> rows(COMPUTER_OPTIONS.begin(), COMPUTER_OPTIONS.end());
        rows.insert(rows.end(), KEY_SETTINGS.begin(), KEY_SETTINGS.end());
        return rows;
    }();
    openConsole(argc, argv,
                {.fingerprint = gameFingerprint,
                 .settings = playSettings,
                 .stageFile = findStageFile,
                 .seatKey = seatKey,  // an online room: each player reaches only their own keys
                 .seatIsComputer = seatIsComputer,
                 .seatDrives = seatDrives,
                 .playersChosen = playersChosen,
                 .inMatch = inMatch,
                 .padKey = padKey,  // gamepads press their player's keys in a match, the menu keys elsewhere
                 .options = gameOptions});
    startUp();
    playLogoIntro();
    setDefaultBindings();
    applyKeySettings();  // the settings file's players' keys
    for (;;) {
        runTitleAndMenu();
        openStageFile();
        chooseStageAndPlayers();
        setUpMatch();
        showMatchIntro();
        matchRunning = true;
        runMainLoop();  // returns with the screen cleared at 80 columns, won or quit
        matchRunning = false;
    }
}
