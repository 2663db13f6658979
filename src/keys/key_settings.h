// SPDX-License-Identifier: GPL-2.0-or-later
// key_settings.h: the players' keys of the settings file, `player2 = W D X A Tab`: the
// five keys up, right, down, left and fire by the names scripts give them.
//
//   GameInterface{... .options = rows with KEY_SETTINGS ...};
//   setDefaultBindings(); applyKeySettings();
#pragma once

#include "console/console.h"

#include <span>
#include <string>

namespace zandrovia {

// player1..player4, read from the settings file only.
extern const std::span<const OptionRow> KEY_SETTINGS;

// The file's lines on keyBinding, in the order the file gives them. A key another player
// holds is swapped with the one it replaces, as on the Options screen.
void applyKeySettings();

// The keys the file gave, for the settings a recording checks: "" when it gave none, so
// that runs without them record what they always did.
std::string keySettingsText();

}  // namespace zandrovia
