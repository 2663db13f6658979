// SPDX-License-Identifier: GPL-2.0-or-later
// Key dispatch: a polled key offered to one player, or a computer player's own action.
#include "game/input.h"

#include "computers/computer.h"
#include "console/console.h"
#include "game/bullets.h"
#include "game/main_loop.h"
#include "game/movement.h"
#include "keys/bindings.h"
#include "match/state.h"

namespace zandrovia {

namespace {

bool escOpensPrompt() { return keyPressed == std::string(1, KEY_ESC) && matchOverCountdown == 0; }

}  // namespace

void performAction(int p, int action) {
    if (action == ACTION_FIRE) {
        fireBullet(p);
    } else {
        const Step step = directionStep(action);  // actions 1..4 are the direction codes
        stepRow = int16_t(step.row);
        stepColumn = int16_t(step.column);
        tryMove(p);
        players[p].facing = int16_t(action);      // a blocked player still turns
    }
}

// A computer's keys do nothing: it takes its own action instead, and Esc reaches the
// exit prompt through it as through a player for whom it is no key.
void dispatchKey(int p) {
    if (isComputer(p)) {
        const int action = computerAction(p);
        if (action != ACTION_NONE) performAction(p, action);
        if (escOpensPrompt()) confirmExit();
        return;
    }
    if (keyPressed.empty()) return;  // an empty poll matches nothing, not even an unset binding
    for (int action = ACTION_UP; action <= ACTION_FIRE; ++action) {
        if (keyPressed != keyBinding[p][action]) continue;
        performAction(p, action);
        return;
    }
    if (escOpensPrompt()) confirmExit();
}

}  // namespace zandrovia
