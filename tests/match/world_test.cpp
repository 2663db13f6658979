// SPDX-License-Identifier: GPL-2.0-or-later
// The Board's accessors and the random floor cell.
#include "match/state.h"
#include "support/test_console.h"

#include <gtest/gtest.h>

namespace zandrovia {
namespace {

// Checks the Board's bounds, the direction steps and the search for a random floor cell. The Board
// and the random generator are shared globals, so a test that reads cells fills the grid first,
// and one that predicts a draw seeds the generator again before the call. Valid indices are rows 0
// to 70 and columns 0 to 100, while randomEmptyCell() looks from 1 up to the limits it is given.
void fillBoard(int code) {
    for (auto& row : board)
        for (auto& cell : row) cell = int16_t(code);
}

TEST(Board, OutsideTheGridReadsAsWallAndIsNeverWritten) {
    fillBoard(TILE_FLOOR);
    struct Cell {
        int row, column;
    } outside[] = {{-1, 5}, {71, 5}, {5, -1}, {5, 101}, {-3, -3}, {200, 200}};
    for (Cell c : outside) {
        EXPECT_EQ(cellAt(c.row, c.column), TILE_WALL);
        setCell(c.row, c.column, TILE_COIN);  // must not touch memory next to the Board
    }
    // A write to row 5, column 101 without a bounds check would land in row 6, column 0, where
    // this scan would find it.
    for (auto& row : board)
        for (int16_t cell : row) ASSERT_EQ(cell, TILE_FLOOR);
    EXPECT_EQ(cellAt(0, 0), TILE_FLOOR) << "row 0 and column 0 are part of the grid";
    setCell(70, 100, TILE_MINE);
    EXPECT_EQ(cellAt(70, 100), TILE_MINE);
}

TEST(Board, DirectionSteps) {
    EXPECT_EQ(directionStep(DIR_UP).row, -1);
    EXPECT_EQ(directionStep(DIR_RIGHT).column, 1);
    EXPECT_EQ(directionStep(DIR_DOWN).row, 1);
    EXPECT_EQ(directionStep(DIR_LEFT).column, -1);
    EXPECT_EQ(directionStep(DIR_NONE).row, 0);
    EXPECT_EQ(directionStep(DIR_NONE).column, 0);
}

TEST(RandomEmptyCell, StaysInItsRangeAndFindsFloorOnly) {
    TestConsole console;
    seedRandom(7);
    fillBoard(TILE_FLOOR);
    for (int i = 0; i < 20000; ++i) {
        BoardCell cell = randomEmptyCell(69, 99);
        ASSERT_GE(cell.row, 1);
        ASSERT_LE(cell.row, 69);
        ASSERT_GE(cell.column, 1);
        ASSERT_LE(cell.column, 99);
    }
    fillBoard(TILE_WALL);
    setCell(33, 44, TILE_FLOOR);
    // One floor cell among 7000, so the result has only one right value.
    BoardCell only = randomEmptyCell(70, 100);
    EXPECT_EQ(only.row, 33);
    EXPECT_EQ(only.column, 44);
}

TEST(RandomEmptyCell, ARangeWithoutFloorGivesNoCellAndDrawsNothing) {
    TestConsole console;
    fillBoard(TILE_WALL);
    setCell(70, 50, TILE_FLOOR);  // outside rows 1..69
    seedRandom(3);
    double expected = random();
    seedRandom(3);
    BoardCell none = randomEmptyCell(69, 99);
    // Row 0 stands for "no cell": a found cell has a row of at least 1.
    EXPECT_EQ(none.row, 0);
    EXPECT_EQ(none.column, 0);
    EXPECT_EQ(random(), expected) << "no random number is used up";
}

TEST(RandomEmptyCell, DrawsTheRowBeforeTheColumn) {
    TestConsole console;
    fillBoard(TILE_FLOOR);
    seedRandom(11);
    // With floor everywhere the first pair drawn is accepted. The row comes from r1, so 0.5 would
    // give 1 + 35 = 36; the reverse order would swap the two numbers.
    double r1 = random(), r2 = random();
    seedRandom(11);
    BoardCell cell = randomEmptyCell(70, 100);
    EXPECT_EQ(cell.row, 1 + int(r1 * 70));
    EXPECT_EQ(cell.column, 1 + int(r2 * 100));
}

}  // namespace
}  // namespace zandrovia
