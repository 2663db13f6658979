// main: the program in the order it runs. Language, logo and default keys once, then
// menu, stage and match over and over; the program ends inside the loop, through the
// menu's Exit or a stage file that cannot be used.
#include "computers/computer_options.h"
#include "console/console.h"
#include "display/match_screen.h"
#include "flow/match_sequences.h"
#include "game/main_loop.h"
#include "keys/bindings.h"
#include "match/setup.h"
#include "shell/fingerprint.h"
#include "shell/logo_intro.h"
#include "shell/seat_keys.h"
#include "shell/startup.h"
#include "shell/title_menu.h"
#include "stages/stage_file.h"
#include "stages/stage_select.h"

int main(int argc, char** argv) {
    using namespace zandrovia;
    openConsole(argc, argv,
                {.fingerprint = gameFingerprint,
                 .settings = playSettings,
                 .stageFile = findStageFile,
                 .seatKey = seatKey,  // an online room: each player reaches only their own keys
                 .seatIsComputer = seatIsComputer,
                 .padKey = [](int player, int action) {
                     return player >= 1 && player <= MAX_PLAYERS && action >= 1 && action <= ACTIONS
                                ? keyBinding[player][action] : std::string();
                 },
                 .padsSteerPlayers = [] { return matchRunning; },
                 .options = COMPUTER_OPTIONS});
    startUp();
    playLogoIntro();
    setDefaultBindings();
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
