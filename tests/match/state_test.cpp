// SPDX-License-Identifier: GPL-2.0-or-later
// resetRunState puts back every row of the shared state's list.
#include "match/state_walk.h"

#include <gtest/gtest.h>

namespace zandrovia {
namespace {

TEST(SharedState, ResetPutsBackEveryRowOfTheList) {
    resetRunState();
    for (const StatePart& part : stateParts()) {
        ASSERT_TRUE(part.atStart()) << part.what;
        part.change();
        ASSERT_FALSE(part.atStart()) << part.what << ": the change took";
        resetRunState();
        EXPECT_TRUE(part.atStart()) << part.what;
    }
}

}  // namespace
}  // namespace zandrovia
