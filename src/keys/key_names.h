// key_names.h: the readable name of a key text, as the keyboard configuration shows it.
//
//   writeText(keyName(keyBinding[1][ACTION_UP]));   // "Up", or "Arriba" in Spanish
#pragma once

#include <string>
#include <string_view>

namespace zandrovia {

// Called by the keyboard configuration screen for every key it shows. Gives the name in
// the current language for Enter, Backspace, Tab, Space and the extended keys, the key
// text itself for any other text; never longer than 9 characters for a key of the table.
std::string keyName(std::string_view keyText);

}  // namespace zandrovia
