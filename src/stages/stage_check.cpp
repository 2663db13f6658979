// SPDX-License-Identifier: GPL-2.0-or-later
// The stage tool's checks: the file as the game reads it, then each stage's fairness.
#include "stages/stage_check.h"

#include "match/setup.h"
#include "match/world.h"
#include "stages/stage_file.h"

#include <array>
#include <cstdio>

namespace zandrovia {

namespace {

// Checks the bytes of a stage file and gathers findings as text instead of stopping at the first
// problem. checkStageFile splits the data with the same readStageLine that the game's loading
// uses, takes the announced count from the first line, and hands stage lines of the right length
// to checkStage. That one looks at the border, the start cells and the paths between them, then
// tallies the characters. Both append to one StageCheck, and the announced count is compared last
// because it needs the number of stages found.
std::string describe(char c) {
    unsigned char code = static_cast<unsigned char>(c);
    if (code > 32 && code < 127) return std::string("'") + c + "'";
    return "code " + std::to_string(code);
}

std::string cellName(int row, int column) {
    std::string name = "(";
    name.append(std::to_string(row)).append(", ").append(std::to_string(column)).append(")");
    return name;
}

// A null result is what tells an unlisted character from 'F', since stageTile turns both into
// floor.
const char* meaningOf(char c) {
    for (const StageCharacter& entry : STAGE_CHARACTERS)
        if (entry.character == c) return entry.meaning;
    return nullptr;
}

// Players pass everything but walls and water once bricks and hard bricks are shot away.
bool passable(char c) {
    int tile = stageTile(c, 1);
    return tile != TILE_WALL && tile != TILE_WATER;
}

}  // namespace

// The stage must hold all 7000 characters, because cells are indexed without a bounds check.
void checkStage(std::string_view stage, const std::string& prefix, StageCheck& check) {
    // Rows and columns count from 1, so (2, 2) is index 1 * 100 + 1 = 101 and (70, 100) is index
    // 6999.
    auto at = [&](int row, int column) { return stage[std::size_t(row - 1) * BOARD_COLUMNS + (column - 1)]; };

    std::vector<std::string> gaps;
    for (int row = 1; row <= BOARD_ROWS; ++row) {
        // In the rows between, a step of 99 visits just columns 1 and 100.
        int step = row == 1 || row == BOARD_ROWS ? 1 : BOARD_COLUMNS - 1;  // whole rows at top and bottom
        for (int column = 1; column <= BOARD_COLUMNS; column += step)
            if (at(row, column) != '1') gaps.push_back(cellName(row, column) + " " + describe(at(row, column)));
    }
    if (!gaps.empty()) {
        std::string list;
        for (std::size_t i = 0; i < gaps.size() && i < 4; ++i) list += (i ? ", " : "") + gaps[i];
        check.errors.push_back(prefix + "the border is not closed by walls (\"1\") at " + std::to_string(gaps.size()) +
                               " cells: " + list + (gaps.size() > 4 ? ", ..." : ""));
    }

    bool startsFree = true;
    for (const BoardCell& start : START_CELLS) {
        char c = at(start.row, start.column);
        // An unlisted character passes as floor here; the tally below warns about it.
        if (stageTile(c, 1) != TILE_FLOOR) {
            const char* meaning = meaningOf(c);
            check.errors.push_back(prefix + "start cell " + cellName(start.row, start.column) + " is " +
                                   (meaning ? meaning : describe(c)) + ", not floor");
            startsFree = false;
        }
    }

    // Flood from the first start cell over what players can cross, inside the border.
    static std::array<std::array<bool, BOARD_COLUMNS + 2>, BOARD_ROWS + 2> reached;
    // The array is static and still holds the marks of the previous stage, which would make cells
    // look reached.
    for (auto& row : reached) row.fill(false);
    std::vector<std::pair<int, int>> todo{{START_CELLS[0].row, START_CELLS[0].column}};
    // Cells are marked when they are pushed, not when they are popped, so none enters the list
    // twice and the loop ends.
    reached[START_CELLS[0].row][START_CELLS[0].column] = true;
    while (!todo.empty()) {
        // The pair is copied out; a reference to it would dangle after pop_back.
        auto [row, column] = todo.back();
        todo.pop_back();
        const int steps[4][2] = {{-1, 0}, {0, 1}, {1, 0}, {0, -1}};
        for (const auto& step : steps) {
            int r = row + step[0], c = column + step[1];
            // The range tests come first because at() would read outside the stage for row 0 or
            // row 71.
            if (r < 1 || r > BOARD_ROWS || c < 1 || c > BOARD_COLUMNS || reached[r][c] || !passable(at(r, c))) continue;
            reached[r][c] = true;
            todo.push_back({r, c});
        }
    }
    // With a blocked start cell, already reported above, a failed flood would add messages that
    // follow from the same mistake.
    if (startsFree)
        for (int i = 1; i < MAX_PLAYERS; ++i)
            if (!reached[START_CELLS[i].row][START_CELLS[i].column])
                check.errors.push_back(prefix + "start cell " + cellName(START_CELLS[i].row, START_CELLS[i].column) +
                                       " cannot be reached from (2, 2), even with every brick shot away");

    // The cast keeps codes above 127 from becoming negative indexes where char is signed.
    int counts[256] = {};
    for (char c : stage) ++counts[static_cast<unsigned char>(c)];
    std::string summary;
    for (const StageCharacter& entry : STAGE_CHARACTERS)
        if (int count = counts[static_cast<unsigned char>(entry.character)])
            summary += (summary.empty() ? "" : ", ") + std::to_string(count) + " " +
                       (entry.character == '8' ? "Full-E" : entry.meaning);
    for (int code = 0; code < 256; ++code)
        if (counts[code] && !meaningOf(char(code)))
            check.warnings.push_back(prefix + describe(char(code)) + " (" + std::to_string(counts[code]) +
                                     " cells) is not a stage character and loads as floor");
    check.notes.push_back(prefix + summary);
}

StageCheck checkStageFile(std::string_view bytes) {
    StageCheck check;
    if (bytes.empty()) {
        check.errors.push_back("the file is empty: the game reports it as not found");
        return check;
    }

    // What the game never sees: everything after a code 26.
    std::size_t end = bytes.find('\x1a');
    // A code 26 as the very last byte hides nothing and gives no warning. In 10 bytes with the
    // code at index 6, the message names byte 7 and 3 bytes after it.
    if (end != std::string_view::npos && end + 1 < bytes.size())
        check.warnings.push_back("code 26 at byte " + std::to_string(end + 1) + ": the game ignores the " +
                                 std::to_string(bytes.size() - end - 1) + " bytes after it");
    std::string_view seen = bytes.substr(0, end);
    std::size_t loneFeeds = 0, firstFeedLine = 0, lineNumber = 1;
    for (std::size_t i = 0; i < seen.size(); ++i) {
        if (seen[i] == '\r') ++lineNumber;
        if (seen[i] == '\n' && (i == 0 || seen[i - 1] != '\r') && loneFeeds++ == 0) firstFeedLine = lineNumber;
    }
    if (loneFeeds)
        check.warnings.push_back(std::to_string(loneFeeds) +
                                 " line feeds without a carriage return, the first in line " +
                                 std::to_string(firstFeedLine) +
                                 ": the game reads them as characters, so those lines run together (use CR LF)");

    StageSource source = memoryStageSource(bytes);
    std::string line, title;
    std::size_t length = 0;
    // Empty input was handled above, so this fails just when the first byte is code 26.
    if (!readStageLine(source, line, &length)) {
        check.errors.push_back("the file holds no line: the game stops with error 62");
        return check;
    }
    check.announced = stageCountOf(line);
    if (check.announced < 1)
        check.warnings.push_back("line 1 gives the stage count " + std::to_string(check.announced) +
                                 ": only stage 1 can be chosen");
    int lineNumberNow = 1;
    bool titled = false;
    while (readStageLine(source, line, &length)) {
        ++lineNumberNow;
        // A later comment line replaces an earlier one, and a blank line counts as a title too.
        if (length <= STAGE_COMMENT_LENGTH) {
            title = line;
            titled = true;
            continue;
        }
        // Recorded before the length test, so a stage of the wrong length still takes a number, as
        // it does in findStage.
        check.stages.push_back({lineNumberNow, titled ? title : "", length});
        int n = int(check.stages.size());
        std::string prefix = "stage " + std::to_string(n) + " (line " + std::to_string(lineNumberNow) + "): ";
        if (!titled) check.warnings.push_back(prefix + "no title line before it");
        titled = false;
        // length is the true length, while line is cut to 7001 characters; a line of 9000 is
        // reported as 9000.
        if (length != STAGE_LENGTH) {
            check.errors.push_back(prefix + std::to_string(length) +
                                   " characters, not 7000: the game reports the file as corrupt when it is chosen");
            continue;
        }
        checkStage(line, prefix, check);
    }

    int found = int(check.stages.size());
    // With 5 announced and 3 found, stage 4 is the first that fails; with 2 announced and 3 found,
    // 1 cannot be chosen. A count below 1 was already warned about.
    if (check.announced > found)
        check.errors.push_back("line 1 announces " + std::to_string(check.announced) + " stages but the file holds " +
                               std::to_string(found) + ": choosing stage " + std::to_string(found + 1) +
                               " stops the game with error 62");
    else if (check.announced < found && check.announced >= 1)
        check.warnings.push_back("line 1 announces " + std::to_string(check.announced) + " stages; the other " +
                                 std::to_string(found - check.announced) + " cannot be chosen");
    return check;
}

}  // namespace zandrovia
