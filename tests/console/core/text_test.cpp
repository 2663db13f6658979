// SPDX-License-Identifier: GPL-2.0-or-later
// Text operations, code page 437 conversion, the key buffer and the clock.
#include "flow/key_waits.h"
#include "support/test_console.h"

#include <gtest/gtest.h>

namespace zandrovia {
namespace {

// Checks the text helpers, which work on strings of one byte per character in code page 437, and
// then the console's key buffer, clock and random numbers. The _cp suffix turns a UTF-8 literal
// into such bytes, so that accented letters and line characters count as one. The key and clock
// tests need a TestConsole, whose time moves only as the test or the music moves it. A time given
// to setTime counts from the console's starting reading.
TEST(UpperCase, AsciiAndTheCodePageLetters) {
    EXPECT_EQ(upperCase("ñy"_cp), "ÑY"_cp);
    EXPECT_EQ(upperCase("äöüéåç abc"_cp), "ÄÖÜÉÅÇ ABC"_cp);
    EXPECT_EQ(upperCase("à1+{"_cp), "à1+{"_cp) << "letters without a capital in the code page stay";
    EXPECT_EQ(upperCase(extendedKey(115)), extendedKey(83)) << "a scan code is upper-cased like any character";
}

// Leading blanks are skipped and the longest start that forms a number is taken: "1e" gives 1
// because no exponent follows. Text without a number gives 0, just like a real zero.
TEST(NumberValue, ReadsTheNumberAtTheStart) {
    struct Case {
        const char* text;
        double value;
    // clang-format off
    } cases[] = {
        {"8", 8},        {"   12", 12},   {"7 stages", 7},  {"-3", -3},     {"+4", 4},
        {"2.6", 2.6},    {".5x", 0.5},    {"1e2", 100},     {"1e", 1},      {"", 0},
        {"   ", 0},      {"abc", 0},      {"-", 0},         {"12abc34", 12}, {"1.5.5", 1.5},
    };
    // clang-format on
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(numberValue(c.text), c.value) << '"' << c.text << '"';
}

TEST(TextOperations, TrimRepeatSpaces) {
    EXPECT_EQ(trimLeft("   5 "), "5 ");
    EXPECT_EQ(trimLeft("   "), "");
    EXPECT_EQ(trimLeft(numberText(69)), "69");
    // Only the first character is repeated, so it must be one byte; in UTF-8 the line character
    // would be three.
    EXPECT_EQ(repeatChar(3, "═x"_cp), "═══"_cp);
    EXPECT_EQ(repeatChar(0, "x"), "");
    EXPECT_EQ(spaces(4), "    ");
}

TEST(CodePage437, EveryCodeHasAGlyphThatConvertsBack) {
    // Code 0 is left out since it shows as a blank, which converts back to 32.
    for (int code = 1; code < 256; ++code) {
        std::string one(1, char(code));
        EXPECT_EQ(cp437(utf8(one)), one) << code;
    }
    EXPECT_EQ(utf8(std::string(1, '\0')), " ") << "code 0 shows as a blank cell";
    EXPECT_EQ(cp437("☺ █ ▒ ► Español"), std::string("\x01 \xdb \xb1 \x10 Espa\xa4ol"));
    EXPECT_EQ(cp437("€"), "?");
    EXPECT_EQ(cp437("\xff\xfe"), "??") << "broken UTF-8 gives no glyph rather than garbage";
}

TEST(KeyBuffer, KeysComeOutInOrderOnePerPoll) {
    TestConsole console;
    pushKey("a");
    pushKey(extendedKey(SCAN_UP));
    pushKey("b");
    EXPECT_EQ(pollKey(), "a");
    std::string up = pollKey();
    // The size is checked before the bytes are read: a zero byte, then the scan code.
    ASSERT_EQ(up.size(), 2u);
    EXPECT_EQ(up[0], '\0');
    EXPECT_EQ(up[1], char(72));
    EXPECT_EQ(pollKey(), "b");
    EXPECT_EQ(pollKey(), "");
}

TEST(KeyBuffer, HoldsFifteenKeysAndLosesTheRest) {
    TestConsole console;
    for (int i = 0; i < 20; ++i) {
        // The buffer is asked before each push: "a" to "o" go in, and from i = 15 on "p" to "t"
        // are lost.
        EXPECT_EQ(keyBufferFull(), i >= 15) << i;
        pushKey(std::string(1, char('a' + i)));
    }
    EXPECT_EQ(keysWaiting(), 15u);
    EXPECT_EQ(pollKey(), "a");
    EXPECT_FALSE(keyBufferFull());
    pushKey("z");  // room again: it goes in behind the others
    std::string rest;
    // An empty key means that nothing is waiting, which ends the loop.
    for (std::string key; !(key = pollKey()).empty();) rest += key;
    EXPECT_EQ(rest, "bcdefghijklmnoz");
}

TEST(FlushKeys, EmptiesTheBufferAndNeverWaits) {
    TestConsole console;
    pushKey("1");
    pushKey("2");
    pushKey("3");
    flushKeys();
    EXPECT_EQ(pollKey(), "");
    // A rest is now sounding, so a flush that waited for the music would move the clock.
    playMusic("p64");  // as after an animation step
    double before = console.time();
    flushKeys();
    EXPECT_EQ(console.time(), before);
}

TEST(Clock, TicksAndMidnight) {
    TestConsole console(86399.99);
    EXPECT_NEAR(clockSeconds(), 86399.96, 0.06);
    console.setTime(0.02);
    EXPECT_LT(clockSeconds(), 0.06) << "the clock falls back to 0 at midnight";
    // Starting just after a tick puts the next one 1 / 18.2065 = 0.0549 s ahead, between the 0.05
    // and 0.06 tried below.
    TestConsole noon(786520 / 18.2065 + 1e-6);  // just after a tick
    double first = clockSeconds();
    noon.setTime(0.05);
    EXPECT_EQ(clockSeconds(), first) << "readings move in ticks of 1/18.2065 s";
    noon.setTime(0.06);
    EXPECT_NEAR(clockSeconds() - first, 1 / 18.2065, 1e-9);
}

TEST(TimeElapsed, AcrossMidnightAndAtTheLimit) {
    TestConsole console(2.5);
    // From 86398 to midnight are 2 s, and 2.5 s follow, so 4.5 s exceed the limit of 4.
    EXPECT_EQ(timeElapsed(4, 86398.0f), 1);  // 4.5 seconds have passed
    TestConsole early(1.5);
    EXPECT_EQ(timeElapsed(4, 86398.0f), 0);  // 3.5 seconds
    TestConsole later(1000);
    // Built from the clock's own reading, so the difference is 15 exactly and tests the limit
    // itself.
    float since = float(clockSeconds()) - 15;
    EXPECT_EQ(timeElapsed(15, since), 0) << "exactly 15 seconds is not more than 15";
    later.setTime(1 / 18.2065);
    EXPECT_EQ(timeElapsed(15, since), 1) << "one clock step later";
}

TEST(Random, SeededSequencesRepeatAndStayInRange) {
    TestConsole console;
    seedRandom(1234.5);
    double first[5];
    for (double& r : first) r = random();
    seedRandom(1234.5);
    for (double r : first) EXPECT_EQ(random(), r);
    int counts[6] = {};
    for (int i = 0; i < 60000; ++i) {
        double r = random();
        ASSERT_GE(r, 0.0);
        ASSERT_LT(r, 1.0);
        // r stays below 1, so the index is at most 5.
        ++counts[int(r * 6)];
    }
    // 60000 draws give 10000 per slot. The expected spread is about 91, so 500 leaves ample room.
    for (int count : counts) EXPECT_NEAR(count, 10000, 500);
}

}  // namespace
}  // namespace zandrovia
