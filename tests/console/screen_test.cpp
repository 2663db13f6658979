/*
 * Checks that a number needing four cells, with three left in a 40-column row, goes whole to the
 * next.
 */
#include "support/test_console.h"

#include <gtest/gtest.h>

namespace zandrovia {
namespace {

TEST(WriteNumber, WrapsToTheNextRowWhenItDoesNotFit) {
    TestConsole console;
    setWidth(40);
    locate(5, 38);
    writeNumber(10);
    EXPECT_EQ(console.text(5, 38, 3), "   ");
    EXPECT_EQ(console.text(6, 1, 4), " 10 ");
}

}  // namespace
}  // namespace zandrovia
