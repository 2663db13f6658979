// SPDX-License-Identifier: GPL-2.0-or-later
#include "net/client/room_pads.h"

#include "console/core/core.h"

namespace zandrovia {

namespace {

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
    if (screenSays({"2 = Español"})) return control == PAD_LEFT ? "1" : control == PAD_RIGHT ? "2" : "";
    if (screenSays({"EXIT? [Y/N]", "SALIR? [S/N]"})) {
        if (control == PAD_FIRE || control == PAD_BACK) return "Y";
        return control == PAD_EAST ? "N" : "";
    }
    switch (control) {
        case PAD_UP: return extendedKey(SCAN_UP);
        case PAD_RIGHT: return extendedKey(SCAN_RIGHT);
        case PAD_DOWN: return extendedKey(SCAN_DOWN);
        case PAD_LEFT: return extendedKey(SCAN_LEFT);
        case PAD_FIRE:
        case PAD_START: return std::string(1, KEY_ENTER);
        default: return std::string(1, KEY_ESC);
    }
}

void useRoomPads() {
    GameInterface game = theGame();
    game.padKey = roomPadKey;
    describeGame(game);
}

}  // namespace zandrovia
