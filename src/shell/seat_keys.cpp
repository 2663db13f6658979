// SPDX-License-Identifier: GPL-2.0-or-later
// The seats of an online room on the one keyboard of the game.
#include "shell/seat_keys.h"

#include "computers/computer.h"
#include "console/console.h"
#include "keys/bindings.h"
#include "match/state.h"

namespace zandrovia {

bool matchRunning = false;
int drivingSeat = 1;

std::string seatKey(int seat, const std::string& key) {
    if (seat < 1 || seat > 4) return "";
    if (!matchRunning) return seat == drivingSeat ? key : "";
    std::string upper = upperCase(key);
    for (int action = 1; action <= ACTIONS; ++action)
        if (upper == keyBinding[1][action] || upper == keyBinding[seat][action])
            return isComputer(seat) ? "" : keyBinding[seat][action];  // the computer steers it, not the seat
    for (int p = 1; p <= 4; ++p)
        for (int action = 1; action <= ACTIONS; ++action)
            if (upper == keyBinding[p][action]) return "";
    return seat == drivingSeat ? key : "";
}

void seatDrives(int seat) { drivingSeat = seat >= 1 && seat <= 4 ? seat : 1; }

int playersChosen() { return playerCount; }

bool inMatch() { return matchRunning; }

bool seatIsComputer(int seat) { return seat >= 1 && seat <= 4 && isComputer(seat); }

}  // namespace zandrovia
