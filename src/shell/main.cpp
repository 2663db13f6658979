// The program entry, as the program flows: start-up, the logo, the default keys, and
// then the shell loop for ever. Exit in the main menu and a stage-file failure end the
// program from inside the loop.
#include "console/core.h"
#include "keys/bindings.h"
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
        // PLACEHOLDER until the match lands: setUpMatch(); showMatchIntro(); runMainLoop();
        // For now the chosen stage and player count lead straight back to the menu.
    }
}
