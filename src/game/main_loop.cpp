// SPDX-License-Identifier: GPL-2.0-or-later
// The main loop: the order of the pass and the exit prompt.
#include "game/main_loop.h"

#include "computers/computer.h"
#include "console/console.h"
#include "display/match_screen.h"
#include "display/message_row.h"
#include "flow/match_sequences.h"
#include "game/bullets.h"
#include "game/input.h"
#include "game/items.h"
#include "game/orb.h"
#include "match/sounds.h"
#include "match/state.h"

namespace zandrovia {

namespace {

// dispatchKey returns nothing, so the answer travels back to runPass through this flag.
bool exitConfirmed = false;                 // set by confirmExit, read by the pass it happens in

}  // namespace

void stampPlayers() {
    for (int p = 1; p <= playerCount; ++p)
        if (isAlive(p)) setCell(players[p].row, players[p].column, p);
}

void confirmExit() {
    if (askToLeave()) {
        exitConfirmed = true;
    } else {
        // The same key goes on to the remaining players, and an Esc left in it would raise the
        // prompt again for the next one.
        keyPressed.clear();
    }
}

bool runPass() {
    exitConfirmed = false;
    stampPlayers();
    drawWindows();
    // Runs 1 to 13: after 13 the increment gives 14, which becomes 1.
    if (++blinkPhase > BLINK_PHASES) blinkPhase = 1;
    for (pollIndex = 1; pollIndex <= POLLS_PER_PASS; ++pollIndex) {
        keyPressed = upperCase(pollKey());
        for (int p = 1; p <= playerCount; ++p) {
            // Checked for each poll and player, since a bomb picked up by an earlier player can
            // knock out a later one.
            if (!isAlive(p)) continue;
            dispatchKey(p);
            if (exitConfirmed) return true;
        }
    }
    moveBullets();
    playMusic(CUE_PASS_REST);
    // A win settled by a key or bullet in this pass counts at once, 600 to 599; one settled by the
    // Orb below waits for the next pass.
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
        // Lowered before orbStep, which moves the Orb only once the delay is below 1.
        if (orb.delay > ORB_DELAY_LOWEST) --orb.delay;
        orbStep();
    }
    return false;
}

void runMainLoop() {
    resetComputers();
    while (!runPass()) {}
}

}  // namespace zandrovia
