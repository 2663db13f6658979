// SPDX-License-Identifier: GPL-2.0-or-later
// The winner text and the exit prompt.
#include "display/message_row.h"

#include "console/console.h"
#include "display/match_screen.h"
#include "display/screen_text.h"
#include "match/state.h"

namespace zandrovia {

namespace {

// Both wordings are 17 characters long, so the number lands on column 22 in either language.
const Wording TEXT_WINNER = {"WINNER:  PLAYER  ", "GANADOR: JUGADOR "};
const Wording TEXT_EXIT_PROMPT = {"EXIT? [Y/N]", "¿SALIR? [S/N]"};
constexpr int EXIT_PROMPT_WIDTH = 13;      // the longer of the two wordings

}  // namespace

std::string winnerText() { return inLanguage(TEXT_WINNER) + trimLeft(numberText(winner)); }

void showWinnerText() {
    setColour(15, 0);
    writeLineAt(MESSAGE_ROW, WINNER_TEXT_COLUMN, winnerText());
}

void flashWinnerText() {
    // The step comes before the drawing and stays in winnerTextColour for the next call: 15 goes
    // to 16 and shows as 7, so the colours cycle through 7..15.
    if (++winnerTextColour == 16) winnerTextColour = 7;
    setColour(winnerTextColour, 0);
    writeLineAt(MESSAGE_ROW, WINNER_TEXT_COLUMN, winnerText());
}

void showExitPrompt(int colour) {
    setColour(colour, 0);
    writeLineAt(MESSAGE_ROW, EXIT_PROMPT_COLUMN, inLanguage(TEXT_EXIT_PROMPT));
}

// Sets no colour: the blanks take the background last set, which showExitPrompt leaves black.
void clearExitPrompt() { writeLineAt(MESSAGE_ROW, EXIT_PROMPT_COLUMN, spaces(EXIT_PROMPT_WIDTH)); }

}  // namespace zandrovia
