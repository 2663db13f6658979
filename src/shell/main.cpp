// The program entry, as the program flows: start-up, then the rest of the game.
#include "console/core.h"
#include "shell/startup.h"

int main(int argc, char** argv) {
    using namespace zandrovia;
    openConsole(argc, argv);
    startUp();
    endProgram();
}
