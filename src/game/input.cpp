// Key dispatch: a polled key offered to one player.
#include "game/input.h"

#include "console/console.h"
#include "game/bullets.h"
#include "game/main_loop.h"
#include "game/movement.h"
#include "keys/bindings.h"
#include "match/state.h"

namespace zandrovia {

void dispatchKey(int p) {
    if (keyPressed.empty()) return;  // an empty poll matches nothing, not even an unset binding
    for (int action = ACTION_UP; action <= ACTION_FIRE; ++action) {
        if (keyPressed != keyBinding[p][action]) continue;
        if (action == ACTION_FIRE) {
            fireBullet(p);
        } else {
            const Step step = directionStep(action);  // actions 1..4 are the direction codes
            stepRow = int16_t(step.row);
            stepColumn = int16_t(step.column);
            tryMove(p);
            players[p].facing = int16_t(action);      // a blocked player still turns
        }
        return;
    }
    if (keyPressed == std::string(1, KEY_ESC) && matchOverCountdown == 0) confirmExit();
}

}  // namespace zandrovia
