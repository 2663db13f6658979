// bindings.h: the keys of the four players.
#pragma once

#include <string>

namespace zandrovia {

enum : int { ACTION_UP = 1, ACTION_RIGHT = 2, ACTION_DOWN = 3, ACTION_LEFT = 4, ACTION_FIRE = 5 };
inline constexpr int ACTIONS = 5;

// keyBinding[p][a]: the key text of player 1..4 for action 1..5, upper-cased as
// pollKey texts are before they are compared. Every text is unique in the table.
extern std::string keyBinding[5][ACTIONS + 1];

void setDefaultBindings();  // called once by the program flow, after the logo intro

}  // namespace zandrovia
