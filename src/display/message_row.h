// SPDX-License-Identifier: GPL-2.0-or-later
// message_row.h: the texts a match shows on the message row over its windows once play
// has begun: the winner text and the exit prompt.
//
//   showWinnerText();              // white, when the last player standing is known
//   flashWinnerText();             // every pass of the countdown: the next colour
#pragma once

#include <string>

namespace zandrovia {

inline constexpr int WINNER_TEXT_COLUMN = 5;
inline constexpr int EXIT_PROMPT_COLUMN = 8;
inline constexpr int EXIT_PROMPT_COLOURS = 15;  // the prompt's colours run 1..15

std::string winnerText();           // "WINNER:  PLAYER  2" or "GANADOR: JUGADOR 2" for winner, code page 437
void showWinnerText();              // the winner text in white on black
void flashWinnerText();             // the winner text in winnerTextColour's next value, 16 becoming 7

void showExitPrompt(int colour);    // "EXIT? [Y/N]" or "¿SALIR? [S/N]" in colour 1..EXIT_PROMPT_COLOURS
void clearExitPrompt();             // blanks as wide as the longer wording

}  // namespace zandrovia
