// SPDX-License-Identifier: GPL-2.0-or-later
// room_pads.h: a gamepad's or the page's on-screen pad's controls in a room. The game
// runs in the room, not at the client, so a pad presses what a keyboard at the seat would:
// player 1's keys (the arrows, Enter, Esc), which the room turns into the seat's player's
// keys in a match and lets through in the menus. Two questions the room asks by a key
// that no pad has are read off its screen: the language (Left is 1, Right is 2) and
// leaving a match (Fire is Y, Back is Y, B is N).
//
//   useRoomPads();                          // once, before the client's first key
//   std::string key = roomPadKey(2, PAD_FIRE);
#pragma once

#include <string>

namespace zandrovia {

std::string roomPadKey(int player, int control);
void useRoomPads();   // theGame().padKey becomes roomPadKey

}  // namespace zandrovia
