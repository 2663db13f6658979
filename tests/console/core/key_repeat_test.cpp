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
