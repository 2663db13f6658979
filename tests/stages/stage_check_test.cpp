// SPDX-License-Identifier: GPL-2.0-or-later
#include "flow/match_sequences.h"
#include "stages/stage_check.h"

#include "match/setup.h"
#include "match/state.h"
#include "stages/stage_file.h"
#include "support/test_console.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace zandrovia {
namespace {

// A closed floor stage, changed by the case.
std::string arena(std::initializer_list<std::tuple<int, int, int, int, char>> rects = {}) {
    // Rows run 1 to 70 and columns 1 to 100, stored row after row, so put(70, 100) writes index 69
    // * 100 + 99 = 6999, the last character. Nothing checks the range, so a case must keep its
    // rectangles inside it.
    std::string stage(7000, 'F');
    auto put = [&](int row, int column, char c) { stage[std::size_t(row - 1) * 100 + column - 1] = c; };
    for (int i = 1; i <= 100; ++i) put(1, i, '1'), put(70, i, '1');
    for (int i = 1; i <= 70; ++i) put(i, 1, '1'), put(i, 100, '1');
    // Rectangles include both corners and go on after the border, in list order, so a case can
    // overwrite the border itself: {1, 50, 1, 50, 'F'} opens one cell of the top wall.
    for (auto [r1, c1, r2, c2, c] : rects)
        for (int r = r1; r <= r2; ++r)
            for (int col = c1; col <= c2; ++col) put(r, col, c);
    return stage;
}

// Builds three lines, each closed by end. Two results can be joined: the second one's count line
// is then just another short line, which is how AnnouncesTooFew gets two stages under a count of
// 0.
std::string fileOf(const std::string& stage, const std::string& count = "1", const std::string& end = "\r\n") {
    return count + end + "Title" + end + stage + end;
}

// Each case fixes both lists at once. A nullptr is a demand, not a gap: a stray warning fails a
// case that expects only an error, and the other way round.
struct CheckCase {
    const char* name;
    std::string bytes;
    const char* error;      // nullptr: no error at all; else some error holds this text
    const char* warning;    // nullptr: no warning at all; else some warning holds this text
};

// clang-format off
const CheckCase CHECK_CASES[] = {
    {"ClosedArena", fileOf(arena()), nullptr, nullptr},
    {"GapInTheBorder", fileOf(arena({{1, 50, 1, 50, 'F'}})), "border is not closed", nullptr},
    {"BrickInTheBorder", fileOf(arena({{35, 100, 35, 100, 'C'}})), "(35, 100) 'C'", nullptr},
    {"StartCellInWater", fileOf(arena({{2, 99, 2, 99, '9'}})), "start cell (2, 99) is water", nullptr},
    {"StartCellCoin", fileOf(arena({{69, 2, 69, 2, 'E'}})), "start cell (69, 2) is coin", nullptr},
    {"WaterSplitsTheField", fileOf(arena({{2, 50, 69, 50, '9'}})), "cannot be reached", nullptr},
    {"WallSplitsTheField", fileOf(arena({{35, 2, 35, 99, '1'}})), "(69, 2) cannot be reached", nullptr},
    {"BricksCanBeShotAway", fileOf(arena({{2, 50, 69, 50, 'C'}})), nullptr, nullptr},
    {"HardBricksToo", fileOf(arena({{2, 50, 69, 50, '0'}})), nullptr, nullptr},
    {"MinesDoNotBlock", fileOf(arena({{2, 50, 69, 50, '7'}})), nullptr, nullptr},
    {"WaterWithACrossing", fileOf(arena({{2, 50, 30, 50, '9'}, {32, 50, 69, 50, '9'}})), nullptr, nullptr},
    {"LowerCaseBrick", fileOf(arena({{10, 10, 10, 12, 'c'}})), nullptr, "'c' (3 cells) is not a stage character"},
    {"LineFeedsOnly", fileOf(arena(), "1", "\n"), "holds 0", "line feeds without a carriage return"},
    {"TooLong", fileOf(arena() + "F"), "7001 characters, not 7000", nullptr},
    {"FiftyOneIsAStage", "1\r\n" + std::string(51, '1') + "\r\n", "51 characters", "no title"},
    {"AnnouncesTooMany", fileOf(arena(), "3"), "choosing stage 2 stops the game with error 62", nullptr},
    {"AnnouncesTooFew", fileOf(arena(), "0") + fileOf(arena()), nullptr, "only stage 1 can be chosen"},
    {"NoTitle", "1\r\n" + arena() + "\r\n", nullptr, "no title line"},
    {"JunkAfterCode26", fileOf(arena()) + "\x1a" "junk", nullptr, "ignores the 4 bytes after it"},
    {"Empty", "", "empty", nullptr},
};
// clang-format on

void PrintTo(const CheckCase& c, std::ostream* out) { *out << c.name; }

// The parameterised cases run as suite Cases/Check, while the plain TEST(Check, ...) below runs as
// suite Check without this fixture. A test filter has to name the one that is wanted.
class Check : public testing::TestWithParam<CheckCase> {};

TEST_P(Check, FindsWhatTheGameWouldMeet) {
    const CheckCase& c = GetParam();
    StageCheck check = checkStageFile(c.bytes);
    auto expect = [](const std::vector<std::string>& list, const char* text) {
        std::string all;
        bool found = false;
        for (const std::string& line : list) {
            all += line + "\n";
            // The test for text comes first because find() must not be given a null pointer. All
            // lines are gathered as well, so a failure prints the whole list.
            found = found || (text && line.find(text) != std::string::npos);
        }
        if (text) EXPECT_TRUE(found) << "no line holds \"" << text << "\" in:\n" << all;
        else EXPECT_TRUE(list.empty()) << all;
    };
    expect(check.errors, c.error);
    expect(check.warnings, c.warning);
}

// The case name becomes part of the test name, so it has to be unique and made of letters, digits
// and underscores, as GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(Cases, Check, testing::ValuesIn(CHECK_CASES),
                         [](const testing::TestParamInfo<CheckCase>& info) { return std::string(info.param.name); });

// Whatever cell a match starts a player on, of any player count, is a cell the check
// refuses to see blocked.
TEST(Check, GuardsEveryCellAMatchStartsAPlayerOn) {
    TestConsole console;
    for (int count = 2; count <= MAX_PLAYERS; ++count) {
        // Every player count starts from reset globals, so that nothing of the match set up for
        // the previous count reaches setUpMatch().
        resetRunState();
        playerCount = int16_t(count);
        decodeStage(arena(), 1);
        setUpMatch();
        for (int p = 1; p <= count; ++p) {
            const int row = players[p].row, column = players[p].column;
            // Floods just the cell this player stands on. The cell comes from the match setup and
            // not from a list in the test, so a start position that is moved there but not in the
            // check fails here.
            StageCheck check = checkStageFile(fileOf(arena({{row, column, row, column, '9'}})));
            const std::string expected =
                "start cell (" + std::to_string(row) + ", " + std::to_string(column) + ") is water";
            // One flooded cell may bring other errors too, so any line that holds the expected
            // text will do.
            bool found = false;
            for (const std::string& error : check.errors) found = found || error.find(expected) != std::string::npos;
            EXPECT_TRUE(found) << count << " players, player " << p << " at (" << row << ", " << column << ")";
        }
    }
    resetRunState();
}

}  // namespace
}  // namespace zandrovia

namespace zandrovia {
namespace {

// Binary mode keeps the carriage returns and any code 26 as they are on disk, which the line end
// counts below depend on. If the file can't be opened the result is an empty string, and the Empty
// case above shows that the check reports that as an error.
std::string bundledFile() {
    std::ifstream in(std::string(ZANDROVIA_SOURCE_DIR) + "/data/KORVAX.MAP", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(BundledStages, PassTheCheckCleanlyEachTitled) {
    std::string bytes = bundledFile();
    StageCheck check = checkStageFile(bytes);
    // front() on an empty vector would be undefined, but GoogleTest evaluates the streamed message
    // only when the expectation fails, and then the list has a line.
    EXPECT_TRUE(check.errors.empty()) << check.errors.front();
    EXPECT_TRUE(check.warnings.empty()) << check.warnings.front();
    EXPECT_GE(check.stages.size(), 8u);
    EXPECT_EQ(check.announced, int(check.stages.size()));
    std::size_t feeds = 0, pairs = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        feeds += bytes[i] == '\n';
        // The bound on i + 1 covers a carriage return as the very last byte.
        pairs += bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n';
    }
    // Each pair holds one line feed, so equal counts mean that no line feed stands without a
    // carriage return before it.
    EXPECT_EQ(feeds, pairs) << "CR LF line ends only";
    // One line for the count, then a title and a stage line for each stage: 8 stages need 17 line
    // ends. A blank line, an extra comment or a last line left open breaks the sum.
    EXPECT_EQ(pairs, 2 * check.stages.size() + 1);
    for (const StageInfo& stage : check.stages) {
        EXPECT_FALSE(stage.title.empty()) << "line " << stage.line;
        // A line of 51 characters already counts as a stage, so a longer title would shift the
        // number of every stage after it.
        EXPECT_LE(stage.title.size(), 50u);
    }
}

// No corner is better than another: every stage is its own mirror image both ways, or
// at least its own half turn.
TEST(BundledStages, AreFairBetweenTheStartCorners) {
    std::string bytes = bundledFile();
    StageSource source = memoryStageSource(bytes);
    std::string line;
    readStageLine(source, line);
    int count = stageCountOf(line);
    for (int n = 1; n <= count; ++n) {
        StageSource again = memoryStageSource(bytes);
        readStageLine(again, line);
        // The at() below indexes line without a check, so the test has to stop here if the stage
        // was not found.
        ASSERT_EQ(findStage(again, n, line), STAGE_FOUND);
        auto at = [&](int row, int column) { return line[std::size_t(row - 1) * 100 + column - 1]; };
        bool mirrored = true, turned = true;
        for (int row = 1; row <= 70; ++row)
            for (int column = 1; column <= 100; ++column) {
                // Row r pairs with 71 - r and column c with 101 - c: cell (2, 2) must equal both
                // (69, 2) and (2, 99), which makes all four corners alike.
                mirrored =
                    mirrored && at(row, column) == at(71 - row, column) && at(row, column) == at(row, 101 - column);
                // The half turn asks less: (2, 2) must equal (69, 99), and (2, 99) must equal (69,
                // 2), but the two pairs may differ.
                turned = turned && at(row, column) == at(71 - row, 101 - column);
            }
        EXPECT_TRUE(mirrored || turned) << "stage " << n;
    }
}

}  // namespace
}  // namespace zandrovia
