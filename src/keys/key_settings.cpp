// SPDX-License-Identifier: GPL-2.0-or-later
// The players' keys of the settings file: checked when read, put on the bindings when
// the program sets them up.
#include "keys/key_settings.h"

#include "keys/bindings.h"
#include "match/state.h"

#include <sstream>
#include <vector>

namespace zandrovia {

namespace {

struct KeyLine {
    int player;
    // Slot 0 stays unused, so the action codes 1 to 5 index the array directly.
    std::string keys[ACTIONS + 1];  // [action]
    std::string names;              // as written, one blank between names
};

std::vector<KeyLine> keyLines;

// Returns an empty string on success and otherwise the message to show. The line is stored only
// after all checks, so a rejected value leaves keyLines as it was.
template <int PLAYER> std::string takeKeys(const char* value) {
    const std::string option = "player" + std::to_string(PLAYER);
    KeyLine line;
    line.player = PLAYER;
    std::istringstream words(value);
    std::string name;
    int action = 0;
    while (words >> name) {
        // A sixth name stops here with action at 6, before it could be written past the array, and
        // the count test after the loop rejects it.
        if (++action > ACTIONS) break;
        std::string key = upperCase(keyNamed(name));
        // dispatchKey tries bindings before the exit prompt, so a bound Esc would fire that action
        // instead of asking.
        if (key.empty() || key == std::string(1, KEY_ESC))
            return option + ": '" + messageQuote(name) + "' is not a key a player can have";
        // Looks only within this player's line; a key shared with another player is settled by the
        // swap in bindKey.
        for (int a = 1; a < action; ++a)
            if (line.keys[a] == key) return option + " names " + messageQuote(name) + " twice";
        line.keys[action] = key;
        if (!line.names.empty()) line.names += ' ';
        line.names += name;
    }
    if (action != ACTIONS) return option + " needs five keys: up, right, down, left and fire, as W D X A Tab";
    keyLines.push_back(line);
    return "";
}

// clang-format off
const OptionRow ROWS[] = {
    {.name = "player1", .value = "KEYS", .take = takeKeys<1>, .inSettings = true},
    {.name = "player2", .value = "KEYS", .take = takeKeys<2>, .inSettings = true},
    {.name = "player3", .value = "KEYS", .take = takeKeys<3>, .inSettings = true},
    {.name = "player4", .value = "KEYS", .take = takeKeys<4>, .inSettings = true},
};
// clang-format on

}  // namespace

const std::span<const OptionRow> KEY_SETTINGS = ROWS;

// Must follow setDefaultBindings, which would overwrite these keys. If player 1 takes W for up,
// player 2's up gets the arrow in exchange. Lines apply in the order read, so a later one can take
// a key from an earlier one.
void applyKeySettings() {
    for (const KeyLine& line : keyLines)
        for (int a = 1; a <= ACTIONS; ++a) bindKey(line.player, a, line.keys[a]);
}

// Each entry starts with a blank, as in " player2 W D X A Tab"; without stored lines the text is
// empty.
std::string keySettingsText() {
    std::string text;
    for (const KeyLine& line : keyLines) {
        text += " player";
        text += char('0' + line.player);
        text += ' ';
        text += line.names;
    }
    return text;
}

}  // namespace zandrovia
