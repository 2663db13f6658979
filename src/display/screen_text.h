// SPDX-License-Identifier: GPL-2.0-or-later
// screen_text.h: the game's fixed texts in both languages, and writing a text at a place.
//
//   const Wording PROMPT = {"EXIT? [Y/N]", "¿SALIR? [S/N]"};
//   writeLineAt(12, 8, inLanguage(PROMPT));     // then the cursor is at column 1 of row 13
//   writeAt(5, 17, "Player"_cp);                // the cursor stays right after the text
//
// Texts are written in UTF-8 and reach the screen as code page 437 bytes: inLanguage
// converts, and a literal takes cp437() or the _cp suffix.
#pragma once

#include <string>
#include <string_view>

namespace zandrovia {

struct Wording {
    const char* english;        // UTF-8; nullptr where a table has no text in that language
    const char* spanish;        // UTF-8; likewise
};

const char* wordingText(const Wording& wording);  // the UTF-8 text of the chosen language: Spanish when language is 2
std::string inLanguage(const Wording& wording);  // that text as code page 437 bytes; "" for nullptr

void writeAt(int row, int column, std::string_view text);  // locate, then the text; the cursor stays after it
void writeLineAt(int row, int column, std::string_view text);  // the same, then a line end

}  // namespace zandrovia
