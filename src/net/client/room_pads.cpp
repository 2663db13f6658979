// SPDX-License-Identifier: GPL-2.0-or-later
#include "net/client/room_pads.h"

#include "console/core/core.h"

#include <initializer_list>
#include <string_view>

namespace zandrovia {

namespace {

// Each row is searched on its own, so a text that wraps onto the next row is not found.
bool screenSays(std::initializer_list<std::string_view> texts) {
    for (int row = 1; row <= SCREEN_ROWS; ++row) {
        const std::string text = screenRowText(row);
        for (std::string_view wanted : texts)
            if (text.find(wanted) != std::string::npos) return true;
    }
    return false;
}

}  // namespace

std::string roomPadKey(int, int control) {
    // The questions come before padMenuKey because they change what a control means: here PAD_FIRE
    // gives an empty string, not its menu key.
    if (screenSays({"2 = Español"})) return control == PAD_LEFT ? "1" : control == PAD_RIGHT ? "2" : "";
    if (screenSays({"EXIT? [Y/N]", "SALIR? [S/N]"})) {
        if (control == PAD_FIRE || control == PAD_BACK) return "Y";
        return control == PAD_EAST ? "N" : "";
    }
    return padMenuKey(control);   // in a match too: the room makes them the seat's player's keys
}

void useRoomPads() {
    // Starts from a copy of the current description, so every field but padKey goes back
    // unchanged.
    GameInterface game = theGame();
    game.padKey = roomPadKey;
    describeGame(game);
}

}  // namespace zandrovia
