// SPDX-License-Identifier: GPL-2.0-or-later
#include "stages/stage_select.h"

#include "match/state.h"
#include "stages/stage_file.h"
#include "stages/stage_fixture.h"
#include "support/test_console.h"

#include <gtest/gtest.h>

namespace zandrovia {
namespace {

const std::string RIGHT = extendedKey(SCAN_RIGHT), LEFT = extendedKey(SCAN_LEFT), UP = extendedKey(SCAN_UP),
                  DOWN = extendedKey(SCAN_DOWN), ENTER = "\r", ESC = "\x1b";

// Stage n is filled with the n-th of these characters, so the Board tells which was loaded.
const char STAGE_FILLS[] = "1C90E7A4F81C90E7A4F8";
// Entry n - 1 is the tile that the fill of stage n loads as. The fills repeat after ten, so these
// ten entries serve stages 1 to 10 only; a case that ends on a later stage would need more
// entries.
const int STAGE_TILES[] = {TILE_WALL, TILE_BRICK, TILE_WATER, TILE_HARD_BRICK, TILE_COIN,
                           TILE_MINE, TILE_LIFE,  TILE_BOMB,  TILE_FLOOR,      TILE_FULL_E};

// Builds the count line, then a title line and a line of 7000 equal characters for each stage,
// with CR LF after each. STAGE_FILLS has 20 characters, so stages must not exceed 20.
std::string fileOf(int stages) {
    std::string bytes = std::to_string(stages) + "\r\n";
    for (int n = 0; n < stages; ++n)
        bytes += "Stage " + std::to_string(n + 1) + "\r\n" + stageOf(STAGE_FILLS[n]) + "\r\n";
    return bytes;
}

// One run of both prompts: the keys pressed at each, then the stage and the number of players that
// must come out. The test itself adds the Enter that ends each prompt, so the lists leave it out.
struct SelectCase {
    const char* name;
    int stages;
    std::vector<std::string> stageKeys;     // Enter follows
    std::vector<std::string> playerKeys;    // Enter follows
    int stage;
    int players;
};

// clang-format off
const SelectCase SELECT_CASES[] = {
    {"EnterAtOnce", 5, {}, {}, 1, 2},
    {"OneStageCannotMove", 1, {RIGHT, UP, "+", "+", LEFT}, {}, 1, 2},
    {"RightSixTimesStopsAtFive", 5, {RIGHT, RIGHT, RIGHT, RIGHT, RIGHT, RIGHT}, {}, 5, 2},
    {"NoWrapBelowOne", 5, {LEFT, DOWN, "-"}, {}, 1, 2},
    {"PlusAndUpGoOn", 5, {"+", UP, "+"}, {}, 4, 2},
    {"MinusAndDownGoBack", 5, {RIGHT, RIGHT, RIGHT, "-", DOWN}, {}, 2, 2},
    {"LeftGoesBack", 5, {RIGHT, RIGHT, LEFT}, {}, 2, 2},
    {"OtherKeysIgnored", 5, {ESC, "d", "x", " ", extendedKey(SCAN_HOME), RIGHT}, {ESC, "a"}, 2, 2},
    {"PlayersStopAtFour", 3, {}, {RIGHT, RIGHT, RIGHT, RIGHT, "+"}, 1, 4},
    {"PlayersStopAtTwo", 3, {}, {LEFT, "-", DOWN, RIGHT, RIGHT, LEFT, LEFT, LEFT}, 1, 2},
    {"ThreePlayers", 3, {RIGHT, RIGHT}, {"+"}, 3, 3},
};
// clang-format on

void PrintTo(const SelectCase& c, std::ostream* out) { *out << c.name; }

// TEST_P needs a class to hang its parameter on. The instantiated suite is named Cases/Selection,
// so the plain tests below, named Selection, form a suite of their own.
class Selection : public testing::TestWithParam<SelectCase> {};

// All keys for both prompts are queued before the call, which then reads them in order. The key
// lists must therefore match what each prompt consumes: a key left over would show up in
// keysWaiting at the end.
TEST_P(Selection, ChoosesWithinTheBoundsAndLoadsTheStage) {
    const SelectCase& c = GetParam();
    TestConsole console;
    ScratchDirectory directory;
    directory.write("KORVAX.MAP", fileOf(c.stages));
    language = 1;
    fullEOption = 1;
    // A count left from an earlier match. The cases expect the prompt to begin at 2 all the same:
    // EnterAtOnce ends with 2, and ThreePlayers reaches 3 with a single "+", where starting from 3
    // would give 4.
    playerCount = 3;
    for (const std::string& key : c.stageKeys) pushKey(key);
    pushKey(ENTER);
    for (const std::string& key : c.playerKeys) pushKey(key);
    pushKey(ENTER);
    openStageFile();
    chooseStageAndPlayers();
    EXPECT_EQ(selectedStage, c.stage);
    EXPECT_EQ(playerCount, c.players);
    EXPECT_EQ(console.text(2, 1, 4), " " + std::to_string(c.stage) + "  ");
    EXPECT_EQ(console.text(5, 1, 4), " " + std::to_string(c.players) + "  ");
    // The whole stage is one character, so a single cell away from the edges is enough to tell
    // which stage was loaded.
    EXPECT_EQ(cellAt(35, 50), STAGE_TILES[c.stage - 1]);
    // Both Enters and every ignored key must have been taken from the buffer.
    EXPECT_EQ(keysWaiting(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Cases, Selection, testing::ValuesIn(SELECT_CASES),
                         [](const testing::TestParamInfo<SelectCase>& info) { return std::string(info.param.name); });

TEST(Selection, ShowsBothPromptsInTheChosenLanguageAndColours) {
    struct Texts {
        int language;
        const char* stage;
        const char* players;
    };
    // clang-format off
    const Texts texts[] = {
        {1, "STAGE SELECT [Left/Right]:", "HOW MANY PLAYERS? [Left/Right]:"},
        {2, "ELIJA EL ESCENARIO [Izq/Der]:", "ELIJA CANTIDAD DE JUGADORES [Izq/Der]:"},
    };
    // clang-format on
    for (const Texts& t : texts) {
        // A new console and directory for each language, so the second round cannot pass on text
        // or a file left by the first.
        TestConsole console;
        ScratchDirectory directory;
        directory.write("KORVAX.MAP", fileOf(2));
        language = int16_t(t.language);
        setColour(14, 1);  // what the main menu might leave
        writeText("menu");
        pushKey(ENTER);
        pushKey(ENTER);
        openStageFile();
        chooseStageAndPlayers();
        std::string stagePrompt = t.stage, playerPrompt = t.players;
        // Comparing the full 80 columns also proves that nothing of "menu" is left behind the
        // prompt.
        EXPECT_EQ(console.row(1), stagePrompt + std::string(80 - stagePrompt.size(), ' '));
        EXPECT_EQ(console.row(3), std::string(80, ' '));
        EXPECT_EQ(console.row(4), playerPrompt + std::string(80 - playerPrompt.size(), ' '));
        // Each pair is foreground then background in hex: 70 is colour 7 on 0 for a prompt, f0 is
        // 15 on 0 for the number below it, and e1 is the 14 on 1 set above.
        EXPECT_EQ(console.colours(1).substr(0, 2), "70");
        EXPECT_EQ(console.colours(4).substr(0, 2), "70");
        EXPECT_EQ(console.colours(2).substr(0, 6), "f0f0f0");
        EXPECT_EQ(console.colours(5).substr(0, 6), "f0f0f0");
        EXPECT_EQ(console.colours(6).substr(0, 2), "e1");  // the clear took the menu's colours
        EXPECT_TRUE(console.music.empty());
    }
}

TEST(Selection, NineOverTenLeavesNoStrayDigit) {
    TestConsole console;
    ScratchDirectory directory;
    directory.write("KORVAX.MAP", fileOf(12));
    // Starting at 1, nine steps right reach 10 and one step left gives 9. The new text has to
    // blank the column where the 0 of 10 stood, so five columns are compared.
    for (int i = 0; i < 9; ++i) pushKey(RIGHT);  // " 10 " on screen
    pushKey(LEFT);
    openStageFile();
    pushKey(ENTER);
    pushKey(ENTER);
    chooseStageAndPlayers();
    EXPECT_EQ(selectedStage, 9);
    EXPECT_EQ(console.text(2, 1, 5), " 9   ");
    EXPECT_EQ(cellAt(1, 1), STAGE_TILES[8]);
}

// The first line announces 3 stages but only one follows, without a title. Two steps right can
// still reach stage 3, because the upper bound is the announced number; the failure comes when
// that stage is loaded.
TEST(Selection, AnnouncedStageMissingFromTheFileStopsWithError62) {
    TestConsole console;
    ScratchDirectory directory;
    directory.write("KORVAX.MAP", "3\r\n" + stageOf('1') + "\r\n");
    pushKey(RIGHT);
    pushKey(RIGHT);
    pushKey(ENTER);
    openStageFile();
    // The call runs in a child process, which starts with the keys and the open file prepared
    // above. "error 62" is matched against what the child writes to standard error.
    EXPECT_EXIT(chooseStageAndPlayers(), testing::ExitedWithCode(EXIT_ERROR_STOP), "error 62");
}

}  // namespace
}  // namespace zandrovia
