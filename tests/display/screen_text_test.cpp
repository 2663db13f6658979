// SPDX-License-Identifier: GPL-2.0-or-later
// Fixed texts in both languages and the two ways of writing a text at a place.
#include "display/screen_text.h"

#include "console/core/core.h"
#include "match/state.h"
#include "support/test_console.h"

#include <gtest/gtest.h>

namespace zandrovia {
namespace {

TEST(Wording, GivesTheChosenLanguageInCodePage437) {
    const Wording prompt = {"EXIT? [Y/N]", "¿SALIR? [S/N]"};
    const Wording onlySpanish = {nullptr, "sí"};
    struct Case {
        int language;
        const Wording* wording;
        std::string expected;
    };
    // clang-format off
    const Case cases[] = {
        {1, &prompt, "EXIT? [Y/N]"},
        {2, &prompt, "\xa8SALIR? [S/N]"},
        {0, &prompt, "EXIT? [Y/N]"},        // undecided reads as English
        {1, &onlySpanish, ""},
        {2, &onlySpanish, "s\xa1"},
    };
    // clang-format on
    for (const Case& c : cases) {
        language = int16_t(c.language);
        EXPECT_EQ(inLanguage(*c.wording), c.expected) << "language " << c.language;
    }
    resetRunState();
}

TEST(WriteAt, LeavesTheCursorAfterTheTextOrOnTheNextLine) {
    TestConsole console;
    writeAt(3, 5, "abc");
    EXPECT_EQ(console.text(3, 5, 3), "abc");
    EXPECT_EQ(screen.cursorRow, 3);
    EXPECT_EQ(screen.cursorColumn, 8);
    writeLineAt(7, 2, "d\xdb");
    EXPECT_EQ(console.text(7, 2, 2), "d█");
    EXPECT_EQ(screen.cursorRow, 8);
    EXPECT_EQ(screen.cursorColumn, 1);
}

}  // namespace
}  // namespace zandrovia
