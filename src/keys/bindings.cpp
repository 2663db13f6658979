// SPDX-License-Identifier: GPL-2.0-or-later
// The key binding table and its defaults.
#include "keys/bindings.h"

#include "console/console.h"

namespace zandrovia {

void setDefaultBindings() {
    // Player 1 on the arrows and Enter, 2 on WDXA and Tab, 3 on the keypad digits and +,
    // 4 on UKMH and Space.
    // clang-format off
    const std::string defaults[4][ACTIONS] = {
        {extendedKey(SCAN_UP), extendedKey(SCAN_RIGHT), extendedKey(SCAN_DOWN), extendedKey(SCAN_LEFT), "\r"},
        {"W", "D", "X", "A", "\t"},
        {"8", "6", "2", "4", "+"},
        {"U", "K", "M", "H", " "},
    };
    // clang-format on
    for (int p = 1; p <= 4; ++p)
        for (int a = 1; a <= ACTIONS; ++a) keyBinding[p][a] = defaults[p - 1][a - 1];
}

void bindKey(int p, int a, const std::string& key) {
    const std::string previous = keyBinding[p][a];
    for (int i = 1; i <= 4; ++i)
        for (int j = 1; j <= ACTIONS; ++j)
            if (keyBinding[i][j] == key) keyBinding[i][j] = previous;
    keyBinding[p][a] = key;
}

}  // namespace zandrovia
