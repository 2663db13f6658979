// The program entry, as the program flows: start-up, the logo, the default keys, and
// then the shell loop for ever. Exit in the main menu and a stage-file failure end the
// program from inside the loop.
#include "console/console.h"
#include "display/match_screen.h"
#include "game/main_loop.h"
#include "keys/bindings.h"
#include "match/setup.h"
#include "shell/logo_intro.h"
#include "shell/startup.h"
#include "shell/title_menu.h"
#include "stages/stage_file.h"
#include "stages/stage_select.h"

int main(int argc, char** argv) {
    using namespace zandrovia;
    openConsole(argc, argv);
    startUp();
    playLogoIntro();
    setDefaultBindings();
    for (;;) {
        runTitleAndMenu();
        openStageFile();
        chooseStageAndPlayers();
        setUpMatch();
        showMatchIntro();
        runMainLoop();  // returns with the screen cleared at 80 columns, won or quit
    }
}
