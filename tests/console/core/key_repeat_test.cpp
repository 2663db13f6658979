// SPDX-License-Identifier: GPL-2.0-or-later
#include "console/core/key_repeat.h"

#include "support/test_console.h"

#include <gtest/gtest.h>

namespace zandrovia {
namespace {

std::string takeAll() {
    std::string keys;
    for (std::string key; !(key = pollKey()).empty();) keys += key;
    return keys;
}

TEST(KeyRepeat, HeldKeysGoInOnThePressThenRepeatEachOnItsOwnInTimeOrder) {
    TestConsole console;
    keyRepeat.rate = 8;  // a repeat every 0.125 s after the 0.5 s delay
    pressKey("a", 0);
    pressKey("b", 0.25);
    repeatKeys(0.75);
    // a at 0, 0.5, 0.625, 0.75; b at 0.25, 0.75, after a, which was pressed first
    EXPECT_EQ(takeAll(), "abaaab");
    releaseKey("a", 0.8125);
    repeatKeys(1);
    EXPECT_EQ(takeAll(), "bb");  // 0.875, 1
    EXPECT_FALSE(keyHeld("a"));
    EXPECT_TRUE(keyHeld("b"));
}

TEST(KeyRepeat, ClassicRepeatsOnlyTheKeyPressedLastAndNeverTheOneBefore) {
    TestConsole console;
    keyRepeat.classic = true;
    keyRepeat.rate = 8;
    pressKey("a", 0);
    pressKey("b", 0.25);
    repeatKeys(0.875);
    EXPECT_EQ(takeAll(), "abbb");  // b at 0.25, 0.75 and 0.875
    releaseKey("b", 0.9);
    repeatKeys(5);
    EXPECT_EQ(takeAll(), "") << "a is still held but does not repeat again";
    pressKey("a", 5);
    EXPECT_EQ(takeAll(), "") << "a second press of a held key is no press";
}

TEST(KeyRepeat, EachHandHoldsItsOwnKeysAndClassicStopsOnlyItsOwn) {
    TestConsole console;
    keyRepeat.classic = true;
    keyRepeat.rate = 8;
    pressKey("a", 0, 1);
    pressKey("a", 0, 2);            // the same key text in another hand is another key
    pressKey("b", 0.25, 1);         // classic: stops hand 1's a, not hand 2's
    EXPECT_EQ(keysHeldBy(1), 2);
    EXPECT_EQ(keysHeldBy(2), 1);
    repeatKeys(0.75);
    EXPECT_EQ(takeAll(), "aabaaab");  // a, a, b; hand 2's a at 0.5, 0.625 and 0.75, then b at 0.75
    releaseKey("a", 0.8, 1);
    repeatKeys(0.875);
    EXPECT_EQ(takeAll(), "ab") << "hand 2's a repeats on after hand 1 let go of its a";
    releaseKey("b", 0.9, 2);        // not hand 2's key: nothing let go
    EXPECT_EQ(keysHeldBy(1), 1);
}

TEST(KeyRepeat, HeldKeysGoElsewhereWhenAskedAndNeverRepeatHere) {
    TestConsole console;
    static std::string changes;
    changes.clear();
    keyChangesTo = [](const std::string& key, bool down) { changes += (down ? "+" : "-") + key; };
    pressKey("a", 0);
    pressKey("a", 0.1);             // held already: no second down
    pressKey("b", 0.2);
    releaseKey("a", 0.3);
    releaseKey("a", 0.4);           // not held: no second up
    repeatKeys(10);
    EXPECT_EQ(takeAll(), "");
    releaseAllKeys(10);
    keyChangesTo = nullptr;
    EXPECT_EQ(changes, "+a+b-a-b");
    EXPECT_EQ(keysHeldBy(0), 0);
}

TEST(KeyRepeat, RepeatsThatFindTheBufferFullAreLostNotSavedUp) {
    TestConsole console;
    keyRepeat.rate = 8;
    pressKey("a", 0);
    repeatKeys(60);  // a minute without a poll
    EXPECT_EQ(keysWaiting(), 15u);
    EXPECT_EQ(takeAll(), std::string(15, 'a'));
    repeatKeys(60.1);
    EXPECT_EQ(keysWaiting(), 0u) << "the next repeat is at 60.125, not a burst of old ones";
    repeatKeys(60.125);
    EXPECT_EQ(keysWaiting(), 1u);
}

TEST(KeyRepeat, PollsAndMusicWaitsBringTheRepeatsUpToDate) {
    TestConsole console;
    pressKey("a", 0);
    EXPECT_EQ(pollKey(), "a");
    playMusic("t120l4p4p4");  // one second
    EXPECT_EQ(keysWaiting(), 6u) << "0.5 s of delay, then 10.9 a second";
    console.setTime(1.6);
    EXPECT_EQ(takeAll(), std::string(12, 'a')) << "repeats up to 0.5 + 11 / 10.9 s";
    releaseAllKeys(1.6);
    console.setTime(3);
    EXPECT_EQ(pollKey(), "");
}

}  // namespace
}  // namespace zandrovia
