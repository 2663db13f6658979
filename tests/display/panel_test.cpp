// SPDX-License-Identifier: GPL-2.0-or-later
#include "display/panel.h"
#include "game/match_helpers.h"

#include <gtest/gtest.h>

namespace zandrovia {
namespace {

// Colours of one cell as the test console shows them: foreground and background digits.
std::string cellColours(const TestConsole& console, int row, int column) {
    // Each column takes two digits in the colour string, so column 29 starts at offset 2 * 28 =
    // 56. That is why the tests below use substr(56) for the panel's columns 29 to 40.
    return console.colours(row).substr(2 * (column - 1), 2);
}

TEST(DrawPanel, ShowsNameFullBarPositionAndGold) {
    struct Case {
        int lang, p;
        const char* name;
        const char* nameColours;   // foreground and background of the name
    };
    // clang-format off
    const Case cases[] = {
        {1, 1, "PLAYER 1", "90"}, {1, 2, "PLAYER 2", "c0"}, {1, 3, "PLAYER 3", "e0"}, {1, 4, "PLAYER 4", "80"},
        {2, 1, "JUGADOR 1", "90"}, {2, 4, "JUGADOR 4", "80"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MatchFixture match(4, c.lang);
        setColour(7, 0);
        drawPanel(c.p);
        // The panels are stacked five rows apart: players 1 to 4 have their top rows at 1, 6, 11
        // and 16.
        const int top = 5 * c.p - 4;
        const std::string name = c.name;
        // A panel row is compared over its full twelve cells, so the name is padded: "PLAYER 1"
        // gets four blanks and "JUGADOR 1" three.
        EXPECT_EQ(match.console.text(top, 29, 12), name + std::string(12 - name.size(), ' '));
        EXPECT_EQ(cellColours(match.console, top, 29), c.nameColours);
        EXPECT_EQ(match.console.text(top + 1, 29, 12), "████████████");
        EXPECT_EQ(match.console.colours(top + 1).substr(56), "404040404040404040404040");
        // X is the column and Y the row. X fills five cells from column 29 and Y starts at column
        // 34, so "X=2" carries two blanks before "Y".
        const std::string position = c.p == 1   ? "X=2  Y=2    "
                                     : c.p == 2 ? "X=99 Y=2    "
                                     : c.p == 3 ? "X=2  Y=69   "
                                                : "X=99 Y=69   ";
        EXPECT_EQ(match.console.text(top + 2, 29, 12), position);
        EXPECT_EQ(cellColours(match.console, top + 2, 29), "70");
        EXPECT_EQ(cellColours(match.console, top + 2, 34), "70");
        EXPECT_EQ(match.console.text(top + 3, 29, 12), "$ 0         ");
        EXPECT_EQ(cellColours(match.console, top + 3, 29), "e0");
    }
}

TEST(PanelFields, AreWrittenAtTheirCellsInTheirColours) {
    MatchFixture match(2);
    for (int p = 1; p <= 2; ++p) drawPanel(p);
    const TestConsole& console = match.console;

    // The energy must already be lowered when the cell is erased, because the cell follows from
    // the new value: 11 blanks column 29 + 11 = 40, and 10 blanks column 39.
    players[2].energy = 11;
    erasePanelEnergyCell(2);                 // the unit in column 40
    EXPECT_EQ(console.text(7, 29, 12), "███████████ ");
    EXPECT_EQ(cellColours(console, 7, 40), "07");
    players[2].energy = 10;
    erasePanelEnergyCell(2);
    EXPECT_EQ(console.text(7, 29, 12), "██████████  ");

    players[2].energy = 9;                   // as if a life came at 9
    erasePanelEnergyCell(2);
    players[2].energy = 10;
    // Adding also reads the new value: with 10 units the block goes to column 28 + 10 = 38, the
    // cell erased at 9.
    addEnergyCell(2);
    EXPECT_EQ(console.text(7, 29, 12), "██████████  ");
    EXPECT_EQ(cellColours(console, 7, 38), "47");  // the grey of the lost cell stays under the block

    // The energy field still says 10, yet all twelve blocks are expected: the refill draws the
    // whole bar whatever the field holds.
    refillEnergyBar(2);
    EXPECT_EQ(console.text(7, 29, 12), "████████████");
    EXPECT_EQ(cellColours(console, 7, 40), "47");

    for (int interval = 3; interval >= 1; --interval) {
        players[1].bulletInterval = int16_t(interval);
        showSpeedStar(1);
    }
    players[1].gold = 7;
    // Gold is written after the stars, so the check also proves that the gold text leaves columns
    // 38 to 40 alone.
    showGold(1);
    EXPECT_EQ(console.text(4, 29, 12), "$ 7      ***");
    EXPECT_EQ(cellColours(console, 4, 31), "e0");
    EXPECT_EQ(cellColours(console, 4, 38), "f0");

    showShield(1);
    EXPECT_EQ(console.text(1, 29, 12), "PLAYER 1   S");
    EXPECT_EQ(cellColours(console, 1, 40), "f0");

    // The message replaces the bar in row 7. Its leading and trailing blanks make it twelve cells
    // long, so no block of the refilled bar remains.
    showGameOver(2);
    EXPECT_EQ(console.text(7, 29, 12), " GAME OVER! ");
    EXPECT_EQ(console.colours(7).substr(56), "070707070707070707070707");
}

TEST(ShowPosition, LeavesNoStrayDigits) {
    struct Case {
        int fromRow, fromColumn, toRow, toColumn;
        const char* shown;
    };
    // clang-format off
    const Case cases[] = {
        {2, 10, 2, 9, "X=9  Y=2    "},
        {10, 2, 9, 2, "X=2  Y=9    "},
        {69, 99, 69, 100, "X=100Y=69   "},  // the X field stops short of the Y field
        {69, 100, 69, 99, "X=99 Y=69   "},
        {1, 1, 0, 0, "X=0  Y=0    "},
    };
    // clang-format on
    for (const Case& c : cases) {
        MatchFixture match(2);
        players[1].row = int16_t(c.fromRow);
        players[1].column = int16_t(c.fromColumn);
        // The first call leaves the old number on the screen for the second to overwrite. Going
        // from column 10 to 9, the 0 of "X=10" must be blanked, or the field would read "X=90".
        showPosition(1);
        players[1].row = int16_t(c.toRow);
        players[1].column = int16_t(c.toColumn);
        showPosition(1);
        EXPECT_EQ(match.console.text(3, 29, 12), c.shown);
        EXPECT_EQ(match.console.colours(3).substr(56), "707070707070707070707070");
    }
}

TEST(ItemNotice, ShowsThePositionAndIsBlankedAgain) {
    for (int lang : {1, 2}) {
        MatchFixture match(2, lang);
        // The arguments are row, then column, while the notice shows the column first: (70, 100)
        // reads "X=100Y=70".
        showItemNotice(70, 100);
        EXPECT_EQ(match.console.text(22, 29, 12), lang == 1 ? "ITEM AT     " : "ITEM EN     ");
        EXPECT_EQ(match.console.text(23, 29, 12), "X=100Y=70   ");
        EXPECT_EQ(cellColours(match.console, 22, 29), "f0");
        EXPECT_EQ(cellColours(match.console, 23, 34), "f0");
        clearItemNotice();
        EXPECT_EQ(match.console.text(22, 29, 12), std::string(12, ' '));
        EXPECT_EQ(match.console.text(23, 29, 12), std::string(12, ' '));
    }
}

}  // namespace
}  // namespace zandrovia
