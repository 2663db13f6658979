// The main loop: the order of the pass and the exit prompt.
#include "game/main_loop.h"

#include "console/console.h"
#include "display/match_screen.h"
#include "display/messages.h"
#include "game/bullets.h"
#include "game/computer.h"
#include "game/input.h"
#include "game/items.h"
#include "game/orb.h"
#include "match/sounds.h"
#include "match/state.h"

namespace zandrovia {

namespace {

bool exitConfirmed = false;                 // set by confirmExit, read by the pass it happens in

bool isYes(const std::string& key) { return key == "Y" || key == "S"; }

}  // namespace

void stampPlayers() {
    for (int p = 1; p <= playerCount; ++p)
        if (isAlive(p)) setCell(players[p].row, players[p].column, p);
}

void confirmExit() {
    int colour = 1;
    for (;;) {
        showExitPrompt(colour);
        playMusic(CUE_EXIT_PROMPT_STEP);
        std::string key = upperCase(pollKey());
        if (isYes(key)) {
            closeMatchScreen();
            exitConfirmed = true;
            return;
        }
        if (key == "N") {
            clearExitPrompt();
            keyPressed.clear();
            return;
        }
        colour = colour % EXIT_PROMPT_COLOURS + 1;  // any other key is lost
    }
}

bool runPass() {
    exitConfirmed = false;
    stampPlayers();
    drawWindows();
    if (++blinkPhase > BLINK_PHASES) blinkPhase = 1;
    for (pollIndex = 1; pollIndex <= POLLS_PER_PASS; ++pollIndex) {
        keyPressed = upperCase(pollKey());
        for (int p = 1; p <= playerCount; ++p) {
            if (!isAlive(p)) continue;
            dispatchKey(p);
            if (exitConfirmed) return true;
        }
    }
    moveBullets();
    playMusic(CUE_PASS_REST);
    if (matchOverCountdown > 0) {
        --matchOverCountdown;
        flashWinnerText();
        if (matchOverCountdown == 0) {
            runMatchEnd();
            return true;
        }
    }
    tickItemSpawner();
    if (orb.direction != DIR_NONE) {
        if (orb.delay > ORB_DELAY_LOWEST) --orb.delay;
        orbStep();
    }
    return false;
}

void runMainLoop() {
    resetComputers();
    while (!runPass()) {
    }
}

}  // namespace zandrovia
