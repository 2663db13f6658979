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

namespace zandrovia {

// A gamepad steers its player with the player's own keys while a match runs; in the
// menus and prompts any pad is the arrows, Enter and Esc, and on the first screen its
// Left and Right choose the language. In a match Start asks to leave, and at that
// question Back says yes and B no.
std::string padKey(int player, int action) {
    if (language == 0) return action == PAD_LEFT ? "1" : action == PAD_RIGHT ? "2" : "";
    if (matchRunning) {
        if (action <= PAD_FIRE) return player >= 1 ? keyBinding[player][action] : "";
        return action == PAD_START ? std::string(1, KEY_ESC) : action == PAD_BACK ? "Y" : "N";
    }
    switch (action) {
        case PAD_UP: return extendedKey(SCAN_UP);
        case PAD_RIGHT: return extendedKey(SCAN_RIGHT);
        case PAD_DOWN: return extendedKey(SCAN_DOWN);
        case PAD_LEFT: return extendedKey(SCAN_LEFT);
        case PAD_FIRE:
        case PAD_START: return std::string(1, KEY_ENTER);
        default: return std::string(1, KEY_ESC);
    }
}

}  // namespace zandrovia

int main(int argc, char** argv) {
    using namespace zandrovia;
    openConsole(argc, argv,
                {.fingerprint = gameFingerprint,
                 .settings = playSettings,
                 .stageFile = findStageFile,
                 .seatKey = seatKey,  // an online room: each player reaches only their own keys
                 .seatIsComputer = seatIsComputer,
                 .padKey = padKey,  // gamepads press their player's keys in a match, the menu keys elsewhere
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
