// SPDX-License-Identifier: GPL-2.0-or-later
// key_names.h: the readable name of a key text, as the keyboard configuration shows it.
//
//   writeText(keyName(keyBinding[1][ACTION_UP]));   // "Up", or "Arriba" in Spanish
#pragma once

#include <string>
#include <string_view>

namespace zandrovia {

// A name in the chosen language for Enter, Backspace, Tab, Space and the extended keys;
// any other key text comes back as it is. The names fit the screen's 9-cell field.
std::string keyName(std::string_view keyText);

}  // namespace zandrovia
