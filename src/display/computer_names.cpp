// SPDX-License-Identifier: GPL-2.0-or-later
// The names of computer players and of their levels.
#include "display/computer_names.h"

#include "display/screen_text.h"
#include "match/state.h"

namespace zandrovia {

namespace {

const Wording TEXT_COMPUTER = {"CPU ", "CPU "};

// [computerLevel]
// clang-format off
const Wording LEVEL_NAMES[LEVEL_RANDOM_KEYS + 1] = {
    {"", ""}, {"EASY", "FáCIL"}, {"NORMAL", "NORMAL"}, {"HARD", "DIFíCIL"}, {"RANDOM", "AL AZAR"},
};
// clang-format on

}  // namespace

std::string computerName(int p) { return inLanguage(TEXT_COMPUTER) + char('0' + p); }

std::string levelName(int level) {
    return level >= LEVEL_KEYBOARD && level <= LEVEL_RANDOM_KEYS ? inLanguage(LEVEL_NAMES[level]) : std::string();
}

}  // namespace zandrovia
