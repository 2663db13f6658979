// SPDX-License-Identifier: GPL-2.0-or-later
#include "stages/stage_file.h"

#include "match/state.h"
#include "stages/stage_fixture.h"
#include "support/test_console.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace zandrovia {
namespace {

// Has to stay above TWO_STAGES and LOADER_CASES, which are built from it. Globals of one source
// file are initialised in the order in which they are defined.
const std::string CRLF = "\r\n";

// How a case ends: LOADS returns with the board filled, MISSING and CORRUPT leave the program with
// code 1 and a message on the screen, PAST_END leaves it with EXIT_ERROR_STOP and error 62.
enum Outcome { LOADS, MISSING, CORRUPT, PAST_END };

// The defaults let most rows stop after the tile. Values are given by position, so a row that sets
// only the language must write out the tile, lastTile and fullE before it, as CorruptInSpanish
// does.
struct LoaderCase {
    const char* name;
    const char* fileName;       // nullptr: no stage file at all
    std::string bytes;
    int stage;
    Outcome outcome;
    int tile = TILE_FLOOR;      // LOADS: every cell of the play area...
    int lastTile = -1;          // ...but row 70, column 100 when this is not -1
    int fullE = 1;
    // 1 is English and 2 is Spanish; it picks the message that the death tests expect.
    int language = 1;
};

// The title and the empty line are too short to be stages and are not counted, so stage 1 is the
// line of walls and stage 2 the line of bricks.
const std::string TWO_STAGES =
    "2" + CRLF + "A twenty-char title!" + CRLF + stageOf('1') + CRLF + CRLF + stageOf('C') + CRLF;

// clang-format off
const LoaderCase LOADER_CASES[] = {
    {"SecondLongLineIsStage2", "KORVAX.MAP", TWO_STAGES, 2, LOADS, TILE_BRICK},
    {"FirstLongLineIsStage1", "KORVAX.MAP", TWO_STAGES, 1, LOADS, TILE_WALL},
    {"WallsOnly", "KORVAX.MAP", "1" + CRLF + stageOf('1'), 1, LOADS, TILE_WALL},
    {"FloorOnly", "KORVAX.MAP", "1" + CRLF + stageOf('F') + CRLF, 1, LOADS, TILE_FLOOR},
    {"FiftyIsAComment", "KORVAX.MAP", "1" + CRLF + stageOf('C', 50) + CRLF + stageOf('1') + CRLF, 1, LOADS, TILE_WALL},
    {"FiftyOneIsAStage", "KORVAX.MAP", "2" + CRLF + stageOf('C', 51) + CRLF + stageOf('1') + CRLF, 1, CORRUPT},
    {"StageAfterTheFiftyOne", "KORVAX.MAP", "2" + CRLF + stageOf('C', 51) + CRLF + stageOf('1') + CRLF, 2, LOADS,
     TILE_WALL},
    {"Stage1BeforeA7001", "KORVAX.MAP", "2" + CRLF + stageOf('1') + CRLF + stageOf('C', 7001) + CRLF, 1, LOADS,
     TILE_WALL},
    {"Chosen7001IsCorrupt", "KORVAX.MAP", "2" + CRLF + stageOf('1') + CRLF + stageOf('C', 7001) + CRLF, 2, CORRUPT},
    {"Chosen6999IsCorrupt", "KORVAX.MAP", "1" + CRLF + stageOf('C', 6999) + CRLF, 1, CORRUPT},
    {"CorruptInSpanish", "KORVAX.MAP", "1" + CRLF + stageOf('C', 6999) + CRLF, 1, CORRUPT, 0, -1, 1, 2},
    {"HugeLineIsCorrupt", "KORVAX.MAP", "1" + CRLF + stageOf('1', 3000000), 1, CORRUPT},
    {"FullEOn", "KORVAX.MAP", "1" + CRLF + stageOf('8'), 1, LOADS, TILE_FULL_E},
    {"FullEOffGivesCoins", "KORVAX.MAP", "1" + CRLF + stageOf('8'), 1, LOADS, TILE_COIN, -1, 0},
    {"LowerCaseName", "korvax.map", "1" + CRLF + stageOf('9'), 1, LOADS, TILE_WATER},
    {"MixedCaseName", "Korvax.Map", "1" + CRLF + stageOf('7'), 1, LOADS, TILE_MINE},
    {"MissingInEnglish", nullptr, "", 1, MISSING},
    {"MissingInSpanish", nullptr, "", 1, MISSING, 0, -1, 1, 2},
    {"EmptyInEnglish", "KORVAX.MAP", "", 1, MISSING},
    {"EmptyInSpanish", "korvax.map", "", 1, MISSING, 0, -1, 1, 2},
    {"OtherNameIsMissing", "KORVAX.MAP.bak", "1" + CRLF + stageOf('1'), 1, MISSING},
    {"PastTheLastStage", "KORVAX.MAP", "3" + CRLF + stageOf('1') + CRLF, 2, PAST_END},
    {"CountLineOnly", "KORVAX.MAP", "1", 1, PAST_END},
    {"CodeTwentySixFirst", "KORVAX.MAP", "\x1a" "1" + CRLF + stageOf('1'), 1, PAST_END},
    {"CarriageReturnsAlone", "KORVAX.MAP", "2\r" + stageOf('1') + "\r" + stageOf('C'), 2, LOADS, TILE_BRICK},
    {"CodeTwentySixEndsTheLine", "KORVAX.MAP", "1" + CRLF + stageOf('C') + "\x1a" "garbage", 1, LOADS, TILE_BRICK},
    {"NothingAfterCodeTwentySix", "KORVAX.MAP", "2" + CRLF + stageOf('1') + "\x1a" + CRLF + stageOf('C'), 2,
     PAST_END},
    {"LoneLineFeedIsACharacter", "KORVAX.MAP", "1" + CRLF + stageOf('1', 6999) + "\n" + CRLF, 1, LOADS, TILE_WALL,
     TILE_FLOOR},
    {"LineFeedsAloneMakeOneLine", "KORVAX.MAP", "1\n" + stageOf('1') + "\n", 1, PAST_END},
};
// clang-format on

void PrintTo(const LoaderCase& c, std::ostream* out) { *out << c.name; }

// As with Check, the table runs as suite Cases/Loader, and the plain TEST(Loader, ...) tests run
// as suite Loader without this fixture.
class Loader : public testing::TestWithParam<LoaderCase> {};

// Shows what the screen holds when the program ends, for the death tests to match.
void printScreenAtExit() {
    // For a row of nothing but spaces find_last_not_of() gives npos, and npos + 1 wraps to 0, so
    // erase() empties the string. That is how a blank second row prints as [].
    std::string first = screenRowText(1), second = screenRowText(2);
    first.erase(first.find_last_not_of(' ') + 1);
    second.erase(second.find_last_not_of(' ') + 1);
    // Prints row 1, the two colour digits of its first cell, and row 2, each in brackets. The
    // patterns of the death tests depend on this exact form.
    std::fprintf(stderr, "[%s][%s][%s]\n", first.c_str(), screenRowColours(1).substr(0, 2).c_str(), second.c_str());
}

TEST_P(Loader, ReadsTheChosenStageOrEndsAsItShould) {
    const LoaderCase& c = GetParam();
    TestConsole console;
    ScratchDirectory directory;
    if (c.fileName) directory.write(c.fileName, c.bytes);
    // Taken after the case's own file is written, so the comparison at the end sees only what the
    // loader does to the directory.
    std::vector<std::string> before = directory.names();
    language = int16_t(c.language);
    fullEOption = int16_t(c.fullE);
    // Leaves coloured text on the screen before the run. The patterns for MISSING and CORRUPT want
    // the message alone on row 1, colours 70 and an empty row 2, so leftovers would show.
    setColour(4, 1);
    writeText("left over");
    // Row 0 and column 0 lie outside the play area. These two marks must survive loading, which
    // shows that a stage is written to rows and columns from 1 up.
    board[0][7] = TILE_WATER;
    board[9][0] = TILE_MINE;
    auto run = [&] {
        openStageFile();
        loadStage(c.stage);
    };
    // Only the process of a death test prints its last screen, when it ends.
    auto runToTheEnd = [&] {
        // Must be registered before run(), which does not come back in the cases that end the
        // program. Handlers of atexit run on std::exit, so the screen is printed as it stands at
        // that moment.
        std::atexit(printScreenAtExit);
        run();
    };
    switch (c.outcome) {
        case LOADS: {
            run();
            for (int row = 1; row <= BOARD_ROWS; ++row)
                for (int column = 1; column <= BOARD_COLUMNS; ++column) {
                    // lastTile matters only in LoneLineFeedIsACharacter: 6999 walls and a line
                    // feed make 7000 characters, and the line feed, at index 6999, becomes floor
                    // at row 70, column 100.
                    int expected =
                        row == BOARD_ROWS && column == BOARD_COLUMNS && c.lastTile >= 0 ? c.lastTile : c.tile;
                    // ASSERT stops at the first wrong cell; EXPECT could report thousands of them
                    // for one bad stage.
                    ASSERT_EQ(cellAt(row, column), expected) << "row " << row << ", column " << column;
                }
            EXPECT_EQ(cellAt(0, 7), TILE_WATER);
            EXPECT_EQ(cellAt(9, 0), TILE_MINE);
            break;
        }
        // EXPECT_EXIT runs its statement in a child process, so the exit does not end the test
        // run. An absent file and an empty one give the same message, which names KORVAX.MAP in
        // capitals whatever the case of the name on disk.
        case MISSING:
            EXPECT_EXIT(runToTheEnd(), testing::ExitedWithCode(1),
                        c.language == 2 ? "\\[Archivo KORVAX\\.MAP ausente\\.\\]\\[70\\]\\[\\]"
                                        : "\\[KORVAX\\.MAP not found\\.\\]\\[70\\]\\[\\]");
            break;
        case CORRUPT:
            EXPECT_EXIT(runToTheEnd(), testing::ExitedWithCode(1),
                        c.language == 2 ? "\\[Formato de KORVAX\\.MAP incorrecto\\.\\]\\[70\\]\\[\\]"
                                        : "\\[KORVAX\\.MAP is corrupt\\.\\]\\[70\\]\\[\\]");
            break;
        case PAST_END: EXPECT_EXIT(runToTheEnd(), testing::ExitedWithCode(EXIT_ERROR_STOP), "error 62"); break;
    }
    // Neither the existence test nor the reading creates, changes or removes a file.
    EXPECT_EQ(directory.names(), before);
}

INSTANTIATE_TEST_SUITE_P(Cases, Loader, testing::ValuesIn(LOADER_CASES),
                         [](const testing::TestParamInfo<LoaderCase>& info) { return std::string(info.param.name); });

// Such a directory ends the program with code 1, as a missing file does, and is still there
// afterwards.
TEST(Loader, ADirectoryOfThatNameIsNoStageFile) {
    TestConsole console;
    ScratchDirectory directory;
    std::filesystem::create_directory(directory.path / "KORVAX.MAP");
    language = 1;
    EXPECT_EXIT(openStageFile(), testing::ExitedWithCode(1), "");
    EXPECT_EQ(directory.names(), std::vector<std::string>{"KORVAX.MAP:0"});
}

TEST(Loader, OpeningSetsTheCountAndStartsAtStage1) {
    TestConsole console;
    ScratchDirectory directory;
    // The count is read past leading spaces and up to the first character that is not part of the
    // number. It says 3 although one stage follows, so opening takes the announced count without
    // looking for the stages.
    directory.write("KORVAX.MAP", "  3 stages for four" + CRLF + stageOf('1') + CRLF);
    // A stale choice, so that the 1 expected below can only come from openStageFile().
    selectedStage = 7;
    openStageFile();
    EXPECT_EQ(stageCount, 3);
    EXPECT_EQ(selectedStage, 1);
    loadStage(1);
    EXPECT_EQ(cellAt(35, 50), TILE_WALL);
}

// Every character of the table at its own cell, and a few that are not in it.
TEST(Loader, MapsEveryCharacterToItsTileAtItsCell) {
    struct Cell {
        char character;
        int fullE;
        int tile;
    };
    // clang-format off
    const Cell cells[] = {
        {'0', 1, TILE_HARD_BRICK}, {'1', 1, TILE_WALL}, {'F', 1, TILE_FLOOR}, {'C', 1, TILE_BRICK},
        {'E', 1, TILE_COIN},       {'A', 1, TILE_LIFE}, {'4', 1, TILE_BOMB},  {'9', 1, TILE_WATER},
        {'7', 1, TILE_MINE},       {'8', 1, TILE_FULL_E}, {'8', 0, TILE_COIN}, {'c', 1, TILE_FLOOR},
        {'x', 1, TILE_FLOOR},      {' ', 1, TILE_FLOOR}, {'2', 1, TILE_FLOOR}, {'\0', 1, TILE_FLOOR},
        {'\xdb', 1, TILE_FLOOR},   {'e', 1, TILE_FLOOR},
    };
    // clang-format on
    std::string stage = stageOf('1');
    // Spreads the characters over different rows and columns in a stage of walls: the first at
    // index 99, which is row 1, column 100, the second at 482, row 5, column 83. The last of the
    // 18 lands at 6610; the 7000 characters have room for 19, and a longer table needs a smaller
    // step.
    for (std::size_t i = 0; i < std::size(cells); ++i) stage[i * 383 + 99] = cells[i].character;
    for (int fullE : {0, 1}) {
        decodeStage(stage, fullE);
        for (std::size_t i = 0; i < std::size(cells); ++i) {
            // '8' is listed twice, once for each setting of Full-E, and only the matching row
            // applies. All other characters must give the same tile under both settings.
            if (cells[i].fullE != fullE && cells[i].character == '8') continue;
            std::size_t k = i * 383 + 99;
            EXPECT_EQ(cellAt(1 + int(k / 100), 1 + int(k % 100)), cells[i].tile)
                << "character code " << int(static_cast<unsigned char>(cells[i].character)) << ", Full-E " << fullE;
        }
        EXPECT_EQ(cellAt(1, 99), TILE_WALL);   // k 98, next to the first one
        EXPECT_EQ(cellAt(70, 100), TILE_WALL);
    }
}

// Halves round up, so 2.5 gives 3 and 2.49 gives 2. Values beyond sixteen bits stop at the limits,
// 40000 at 32767 and -99999 at -32768, but 1e999, too large even for a double, gives 0. A line
// that doesn't begin with a number gives 0 as well.
TEST(StageCount, IsLineOneRoundedAndHeldToSixteenBits) {
    struct Case {
        const char* line;
        int count;
    };
    // clang-format off
    const Case cases[] = {
        {"2", 2},       {"  3 stages", 3},  {"2.5", 3},     {"2.49", 2},       {"-4", -4},
        {"", 0},        {"stages: 4", 0},   {"0", 0},       {"32767", 32767},  {"40000", 32767},
        {"1e9", 32767}, {"-99999", -32768}, {"1e999", 0},   {"7\n8", 7},
    };
    // clang-format on
    for (const Case& c : cases) EXPECT_EQ(stageCountOf(c.line), c.count) << '"' << c.line << '"';
}

TEST(StageLines, KeepOnlyWhatTheLengthCheckNeeds) {
    std::string bytes(5000000, 'x');
    // A zero byte is an ordinary character: the length below must still count everything up to the
    // carriage return.
    bytes[10] = '\0';
    bytes += "\r\nnext";
    StageSource source = memoryStageSource(bytes);
    std::string line;
    std::size_t length = 0;
    ASSERT_TRUE(readStageLine(source, line, &length));
    EXPECT_EQ(length, 5000000u);
    // The text is cut at STAGE_LINE_KEPT while length reports the whole line, so an overlong line
    // is still known to be overlong.
    EXPECT_EQ(line.size(), STAGE_LINE_KEPT);
    // The size alone would not show a string that grew to five million characters and was cut
    // afterwards; the capacity does.
    EXPECT_LT(line.capacity(), 4 * STAGE_LINE_KEPT);
    ASSERT_TRUE(readStageLine(source, line, &length));
    EXPECT_EQ(line, "next");
    EXPECT_FALSE(readStageLine(source, line, &length));
}

TEST(StageLines, EndAtCarriageReturnsWithOneLineFeedEach) {
    // The return after a takes one line feed with it, and the second line feed opens the next
    // line, "\nb". Two returns in a row leave an empty line between them. The line feed after c
    // has no return before it and stays in the text. The final pair adds no empty line.
    StageSource source = memoryStageSource("a\r\n\nb\r\rc\n\r\n");
    std::vector<std::string> lines;
    std::string line;
    while (readStageLine(source, line)) lines.push_back(line);
    EXPECT_EQ(lines, (std::vector<std::string>{"a", "\nb", "", "c\n"}));
}

// Each stage line in turn, comments skipped, up to the count of line 1 or the end of the data.
TEST(StageLines, EveryStageOfAFileInMemory) {
    const std::string a = stageOf('A'), b = stageOf('B'), shortStage = stageOf('C', 6999);
    struct Case {
        std::string bytes;
        // A stage line of the wrong length keeps its place as an empty string, so the stages after
        // it keep their numbers.
        std::vector<std::string> stages;
    };
    // clang-format off
    const Case cases[] = {
        {"3\r\nfirst\r\n" + a + "\r\nsecond\r\n" + shortStage + "\r\n" + b + "\r\n", {a, "", b}},
        {"1\r\n" + a + "\r\n" + b, {a}},                 // only as many as announced
        {"5\r\n" + a + "\r\ncomment\r\n" + b, {a, b}},  // the data ends first
        {"no count\r\n" + a, {}},
        {"", {}},
    };
    // clang-format on
    for (const Case& c : cases) EXPECT_EQ(stagesOf(c.bytes), c.stages) << c.bytes.substr(0, 12);
}

}  // namespace
}  // namespace zandrovia
