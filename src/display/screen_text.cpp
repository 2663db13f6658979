// SPDX-License-Identifier: GPL-2.0-or-later
// Fixed texts in the chosen language, and texts at a place.
#include "display/screen_text.h"

#include "console/console.h"
#include "match/state.h"

namespace zandrovia {

const char* wordingText(const Wording& wording) { return language == 2 ? wording.spanish : wording.english; }

std::string inLanguage(const Wording& wording) {
    const char* text = wordingText(wording);
    return text ? cp437(text) : std::string();
}

void writeAt(int row, int column, std::string_view text) {
    locate(row, column);
    writeText(text);
}

void writeLineAt(int row, int column, std::string_view text) {
    writeAt(row, column, text);
    lineEnd();
}

}  // namespace zandrovia
