// SPDX-License-Identifier: GPL-2.0-or-later
// Start-up: the random seeds, the computer players asked for, the first screen and the
// choice of language.
#include "shell/startup.h"

#include "computers/computer.h"
#include "computers/computer_options.h"
#include "console/console.h"
#include "match/state.h"

namespace zandrovia {

namespace {

// Credits line of the first screen, row 2: shown before a language is chosen.
const char* const CREDITS = "(c) December 2026 Ramiro Ezcurra - Quorvent Entertainment";

struct FirstScreenLine {
    int colour;         // foreground; 0 for an empty row
    const char* text;
};

// clang-format off
const FirstScreenLine FIRST_SCREEN[] = {
    {15, "Zandrovia 1.1a"},
    {7, CREDITS},
    {0, ""},
    {9, "Please select language."},
    {9, "Por favor, seleccione idioma."},
    {0, ""},
    {14, "1 = English"},
    {14, "2 = Español"},
};
// clang-format on

}  // namespace

void startUp() {
    seedRandom(clockSeconds());
    seedComputers(randomSeed());  // their own sequence, from the run's seed and nothing else
    for (int p = 1; p <= MAX_PLAYERS; ++p) computerLevel[p] = int16_t(askedComputerLevel(p));
    defaultComputerLevel = int16_t(askedDefaultLevel());
    clearScreen();
    for (const FirstScreenLine& line : FIRST_SCREEN) {
        if (line.colour != 0) {
            setColour(line.colour);
            writeText(cp437(line.text));
        }
        lineEnd();
    }
    language = 0;
    while (language == 0) {
        std::string key = pollKey();
        if (key == "1") language = 1;
        else if (key == "2") language = 2;
    }
    orbOption = 1;
    fullEOption = 1;
}

}  // namespace zandrovia
