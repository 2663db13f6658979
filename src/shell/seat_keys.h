// SPDX-License-Identifier: GPL-2.0-or-later
// seat_keys.h: how the keys of a room's players reach the one keyboard of the game.
//
//   openConsole(argc, argv, {... .seatKey = seatKey, .seatIsComputer = seatIsComputer});
//   // the room backend calls seatKey for every key, seatIsComputer to tell its server who plays whom
#pragma once

#include <string>

namespace zandrovia {

extern bool matchRunning;   // set by the program flow while a match's passes run
extern int drivingSeat;     // the seat that drives the menus: 1, or another while seat 1 is empty

// A key pressed at seat 1..4's own keyboard, as the shared keyboard would give it ("" to
// drop it). In a match each seat steers its own player, with its player's keys or with
// player 1's (the arrows and Enter by default); another player's keys do nothing, and
// only seat 1 reaches the rest (Esc and the exit prompt). Outside a match seat 1 alone
// drives the menus. The keys of a seat whose player the computer plays steer nothing.
// Seat 1 here is drivingSeat: while seat 1 is empty, the seat its server names.
std::string seatKey(int seat, const std::string& key);
void seatDrives(int seat);  // the server's word; anything but a seat is seat 1

int playersChosen();        // for the room's server: how many play the match, chosen or to come
bool inMatch();

// Whether the computer plays player 1..4 now (C on the keyboard configuration screen
// changes it as the room runs); the server seats joiners only at the others.
bool seatIsComputer(int seat);

}  // namespace zandrovia
