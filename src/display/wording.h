// wording.h: the two wordings of a fixed text of the match, side by side.
//
//   const Wording PROMPT = {"EXIT? [Y/N]", "¿SALIR? [S/N]"};
//   writeText(inLanguage(PROMPT));      // code page 437 bytes of the chosen one
#pragma once

#include "console/console.h"
#include "match/world.h"

#include <string>

namespace zandrovia {

struct Wording {
    const char* english;        // UTF-8
    const char* spanish;        // UTF-8
};

// Spanish when language is 2, English otherwise; as code page 437 bytes.
inline std::string inLanguage(const Wording& wording) {
    return cp437(language == 2 ? wording.spanish : wording.english);
}

}  // namespace zandrovia
