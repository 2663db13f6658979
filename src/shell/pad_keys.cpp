// SPDX-License-Identifier: GPL-2.0-or-later
// A gamepad steers its player with the player's own keys while a match runs; in the
// menus and prompts any pad is the arrows, Enter and Esc, and on the first screen its
// Left and Right choose the language. In a match Start, B and Back ask to leave, and at
// that question the fire button and Back say yes, B says no.
#include "shell/pad_keys.h"

#include "console/console.h"
#include "flow/match_sequences.h"
#include "match/state.h"
#include "shell/seat_keys.h"

namespace zandrovia {

std::string padKey(int player, int control) {
    if (language == 0) return control == PAD_LEFT ? "1" : control == PAD_RIGHT ? "2" : "";
    if (matchRunning && askingToLeave()) {
        if (control == PAD_FIRE || control == PAD_BACK) return "Y";
        return control == PAD_EAST ? "N" : "";
    }
    if (matchRunning) {
        if (control <= PAD_FIRE) return player >= 1 ? keyBinding[player][control] : "";
        return std::string(1, KEY_ESC);
    }
    return padMenuKey(control);
}

}  // namespace zandrovia
