// The program entry, as the program flows: start-up, the logo, the default keys, and
// then the shell loop for ever. Exit in the main menu and a stage-file failure end the
// program from inside the loop.
#include "console/core.h"
#include "keys/bindings.h"
#include "shell/logo_intro.h"
#include "shell/startup.h"
#include "shell/title_menu.h"

int main(int argc, char** argv) {
    using namespace zandrovia;
    openConsole(argc, argv);
    startUp();
    playLogoIntro();
    setDefaultBindings();
    for (;;) {
        runTitleAndMenu();
        // PLACEHOLDER until the match subsystems land: openStageFile();
        // chooseStageAndPlayers(); setUpMatch(); showMatchIntro(); runMainLoop();
        // Start returns to the menu, which plays its title sequence again.
    }
}
