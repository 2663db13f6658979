// SPDX-License-Identifier: GPL-2.0-or-later
// The text of a recording: every key text survives its name, a header and events of
// every kind read back as written; and the console's part of the fingerprint moves
// with every part of the state it covers.
#include "console/core/replay.h"
#include "support/test_console.h"

#include <gtest/gtest.h>

namespace zandrovia {
namespace {

// Checks that a recording can be written as text and read back without loss, and which damaged
// texts are still accepted. Keys go through recordedKeyName and keyFromRecordedName; whole
// recordings are built from recordingHeader plus one eventLine per event and handed to
// readRecording, which fills a Recording or an error text. Damage confined to the last line costs
// that line and leaves a note, while other faults refuse the recording. The last test needs a
// TestConsole, since stateFingerprint covers live console state and then passes its hash through
// the game's part.
TEST(ReplayText, EveryKeyTextSurvivesItsName) {
    std::vector<std::string> texts;
    // Code 0 is left out because a zero byte opens the two-byte text of an extended key. The two
    // loops give 255 + 255 = 510 texts.
    for (int code = 1; code < 256; ++code) texts.push_back(std::string(1, char(code)));
    for (int scan = 1; scan < 256; ++scan) texts.push_back(extendedKey(scan));
    for (const std::string& text : texts) {
        std::string name = recordedKeyName(text);
        ASSERT_FALSE(name.empty()) << int((unsigned char)text.back());
        // Blanks separate the fields of an event line, so a name with a blank in it would be
        // split. That is why the blank key is written as Space.
        EXPECT_EQ(name.find(' '), std::string::npos) << name;
        EXPECT_EQ(keyFromRecordedName(name), text) << name;
    }
    EXPECT_EQ(recordedKeyName("\r"), "Enter");
    EXPECT_EQ(recordedKeyName(extendedKey(SCAN_F11)), "F11");
    EXPECT_EQ(recordedKeyName(" "), "Space");
    // Numbers outside 1 to 255 give the empty text, which is no key's text and so works as the
    // sign of failure.
    EXPECT_EQ(keyFromRecordedName("code:0"), "");
    EXPECT_EQ(keyFromRecordedName("scan:256"), "");
}

TEST(ReplayText, HeaderAndEventsReadBackAsWritten) {
    Recording written;
    written.program = "1.1";
    written.haveSeed = true;
    // 0.1 has no exact binary form, and the comparison further down is exact, so the header must
    // carry enough digits to restore the same double.
    written.seed = 0.1;
    written.clockStart = 86399.5;
    written.stageName = "korvax.map";
    // The top bit is set, so reading this back through a signed 64-bit number would fail.
    written.stageFingerprint = 0xfedcba9876543210ULL;
    written.classicKeys = true;
    written.repeatDelay = 0.25;
    written.repeatRate = 30;
    // Slots are counted from 1 to 4; the ones not set here must come back as they stand in the
    // written recording.
    written.computer[2] = 3;
    written.computer[4] = 4;
    written.level = 1;
    auto event = [](ReplayKind kind, uint64_t step, double time) {
        // The braces zero every field, so an event differs from the blank one only in what the
        // test sets.
        ReplayEvent e{};
        e.kind = kind;
        e.step = step;
        e.time = time;
        return e;
    };
    // The steps run 1, 2, 2, 4000000000: two events may share a step. The last one is above the
    // range of a signed 32-bit number and has a long time to match, since the reader weighs steps
    // against time.
    ReplayEvent clock = event(ReplayKind::Clock, 1, 0), settings = event(ReplayKind::Settings, 2, 0.25),
                key = event(ReplayKind::Key, 2, 0.25), end = event(ReplayKind::End, 4000000000, 200000.125);
    clock.ticks = 1573041;
    // The settings text holds blanks itself, so it has to be read as the remainder of its line and
    // not as one field.
    settings.settings = "language 2 orb 0 full-e 1";
    key.key = extendedKey(SCAN_LEFT);
    end.byProgram = true;
    end.status = 1;
    end.haveFingerprint = true;
    end.fingerprint = 0x0123456789abcdefULL;
    std::string text = recordingHeader(written);
    for (const ReplayEvent& e : {clock, settings, key, end}) text += eventLine(e);

    Recording read;
    std::string error;
    ASSERT_TRUE(readRecording(text, "t.rec", read, error)) << error << "\n" << text;
    EXPECT_EQ(read.program, "1.1");
    EXPECT_TRUE(read.haveSeed);
    EXPECT_EQ(read.seed, 0.1);
    EXPECT_EQ(read.stageName, "korvax.map");
    EXPECT_EQ(read.stageFingerprint, written.stageFingerprint);
    EXPECT_TRUE(read.classicKeys);
    EXPECT_DOUBLE_EQ(read.repeatDelay, 0.25);
    EXPECT_DOUBLE_EQ(read.repeatRate, 30);
    for (int p = 1; p <= 4; ++p) EXPECT_EQ(read.computer[p], written.computer[p]) << p;
    EXPECT_EQ(read.level, 1);
    ASSERT_EQ(read.events.size(), 4u);
    EXPECT_EQ(read.events[0].ticks, 1573041);
    EXPECT_EQ(read.events[1].settings, settings.settings);
    EXPECT_EQ(read.events[2].key, key.key);
    EXPECT_EQ(read.events[2].line, 13);
    EXPECT_EQ(read.events[3].step, end.step);
    EXPECT_DOUBLE_EQ(read.events[3].time, end.time);
    EXPECT_TRUE(read.events[3].byProgram);
    EXPECT_EQ(read.events[3].status, 1);
    EXPECT_EQ(read.events[3].fingerprint, end.fingerprint);

    // An end that does not come from the program carries a call count as well, and the fingerprint
    // must survive beside it.
    end.byProgram = false;
    end.status = 130;
    end.calls = 12;
    // The Recording used before is passed in again. One event afterwards shows that reading
    // replaces the old contents and does not append to them.
    ASSERT_TRUE(readRecording(recordingHeader(written) + eventLine(end), "t.rec", read, error)) << error;
    ASSERT_EQ(read.events.size(), 1u);
    EXPECT_FALSE(read.events[0].byProgram);
    EXPECT_EQ(read.events[0].status, 130);
    EXPECT_EQ(read.events[0].calls, 12u);
    EXPECT_EQ(read.events[0].fingerprint, end.fingerprint);

    // The seed value itself stays in the struct; only the flag decides whether it counts. The
    // reader must also clear the flag left over from the previous read.
    written.haveSeed = false;
    written.stageName.clear();
    ASSERT_TRUE(readRecording(recordingHeader(written), "t.rec", read, error)) << error;
    EXPECT_FALSE(read.haveSeed);
    EXPECT_EQ(read.stageName, "");
    EXPECT_TRUE(read.events.empty());
}

// A header, a clock reading at step 1, a key at step 5000 (0.25 s) and the end at
// step 20000 (1.5 s), each case made from it by one change.
TEST(ReplayText, LastLinesAndStepBounds) {
    Recording recording;
    recording.program = "1.1";
    const std::string header = recordingHeader(recording);
    const std::string events = "1 0.000100 clock 1000\n5000 0.250000 key a\n20000 1.500000 end exit 0\n";
    // Ten header lines, then the clock on 11, the key on 12 and the end on 13.
    const int END_LINE = 13;
    // A last line that is cut short or cannot be read is dropped with a note. A bad line with
    // others after it, an event after the end, or a step beyond the bound refuses the whole
    // recording, even when it is the last line. For 1.5 s the bound lies at 130000 steps: that
    // many pass, and 130001 do not.
    const struct {
        const char* what;
        std::string events;
        int leftOut;            // the line left out, 0 none; -1: refused
        const char* message;    // in the note or the error
    // clang-format off
    } CASES[] = {
        {"whole", events, 0, ""},
        {"cut mid-line", events.substr(0, events.size() - 6), END_LINE, ":13: the line is cut short"},
        {"no last line end", events.substr(0, events.size() - 1), END_LINE, ":13: the line is cut short"},
        {"a last line that is no event", "1 0.000100 clock 1000\n5000 0.250000 key a\n20001 1.5\n", END_LINE,
         ":13: not an event"},
        {"a last key of no name", "1 0.000100 clock 1000\n5000 0.250000 key Sideways\n", END_LINE - 1,
         ":12: no key is called 'Sideways'"},
        {"a bad line before the last", "1 0.000100 clock 1000\n5000 0.250000 key Sideways\n20000 1.500000 end exit 0\n", -1,
         ":12: no key is called 'Sideways'"},
        {"a whole last line after the end", events + "20000 1.500000 end exit 0\n", -1, ":14: an event after the end"},
        {"the end step raised by 10^9", "1 0.000100 clock 1000\n1000020000 1.500000 end exit 0\n", -1,
         ":12: step 1000020000 at 1.500000 s: more steps than a run makes"},
        {"as many steps as the bound", "1 0.000100 clock 1000\n130000 1.500000 end exit 0\n", 0, ""},
        {"one step more", "1 0.000100 clock 1000\n130001 1.500000 end exit 0\n", -1, "more steps than a run makes"},
        {"past 2^32 with the time for it", "4294967297 300000.000000 end exit 0\n", -1,
         ":11: step 4294967297 is past the last step"},
        {"at 2^32", "4294967296 300000.000000 end exit 0\n", 0, ""},
        {"a time past 10^9 s", "5 1000000000.500000 end exit 0\n", 11, ":11: not an event"},
    };
    // clang-format on
    for (const auto& test : CASES) {
        Recording read;
        std::string error;
        bool good = readRecording(header + test.events, "t.rec", read, error);
        ASSERT_EQ(good, test.leftOut >= 0) << test.what << ": " << error;
        // max turns the -1 of a refused case into 0, so a refused recording must not name a
        // left-out line.
        EXPECT_EQ(read.leftOutLine, std::max(test.leftOut, 0)) << test.what;
        // The message is in the note when the reading succeeded and in the error when it failed.
        // An empty expected message is found in any text, so those rows check the result only.
        const std::string& said = good ? read.leftOutNote : error;
        EXPECT_NE(said.find(test.message), std::string::npos) << test.what << ": " << said;
        if (good && test.leftOut > 0) {
            EXPECT_NE(said.find("; the replay plays the lines before it"), std::string::npos) << said;
            EXPECT_LT(read.events.empty() ? 0 : read.events.back().line, test.leftOut) << test.what;
        }
    }
}

// A stage event carries the bytes its hash names, in every length of the last group of
// base64, and only in a recording of format 2, which must have one.
TEST(ReplayText, StageEventsCarryTheirBytesInFormat2) {
    Recording written;
    written.format = REPLAY_FORMAT_STAGES;
    written.program = "1.1";
    written.stageName = "KORVAX.MAP";
    // Lengths 3, 4 and 5 leave a full last group, one byte and two bytes. The third text begins
    // with a zero byte, so it needs its length given.
    for (const std::string& bytes : {std::string("1\r\n"), std::string("12\r\n"), std::string("\0\xff\x1a\x80 ", 5)}) {
        ReplayEvent stage{};
        stage.kind = ReplayKind::Stage;
        stage.step = 40;
        stage.time = 1.5;
        stage.stageName = "korvax.map";
        stage.stageKept = true;
        stage.stageBytes = bytes;
        // The hash has to be that of the bytes carried, since the reader compares the two.
        stage.fingerprint = fingerprintBytes(FINGERPRINT_START, bytes.data(), bytes.size());
        const std::string text = recordingHeader(written) + eventLine(stage);
        Recording read;
        std::string error;
        ASSERT_TRUE(readRecording(text, "s.rec", read, error)) << error;
        ASSERT_EQ(read.events.size(), 1u);
        EXPECT_EQ(read.events[0].stageBytes, bytes);
        EXPECT_EQ(read.events[0].stageName, "korvax.map");
        // Comparing the two written lines covers every field that eventLine puts out, beyond the
        // two checked above.
        EXPECT_EQ(eventLine(read.events[0]), eventLine(stage));
    }
    const std::string header2 = recordingHeader(written);
    written.format = REPLAY_FORMAT;
    // The same recording gives both headers, so format 1 and format 2 differ here in nothing but
    // the format.
    const std::string header1 = recordingHeader(written);
    const std::string good =
        "40 1.500000 stage k.map " + fingerprintText(fingerprintBytes(FINGERPRINT_START, "1\r\n", 3)) + " MQ0K\n";
    // This line follows the bad stage lines so that they are not last. As a last line, a bad event
    // would only be left out and the reading would succeed.
    const std::string tail = "41 1.600000 key a\n";
    const struct {
        std::string text, says;
    // clang-format off
    } refused[] = {
        {header1 + good + tail, "a stage event in a recording of format version 1"},
        {header2 + tail, "s.rec:1: format version 2 without a stage event"},
        {header2 + "40 1.500000 stage k.map 0000000000000000 MQ0K\n" + tail, "a bad 'stage' event"},
        {header2 + "40 1.500000 stage k.map 0000000000000000 MQ0\n" + tail, "a bad 'stage' event"},
        {header2 + "40 1.500000 stage k.map 0000000000000000 MQ=K\n" + tail, "a bad 'stage' event"},
        {header2 + good + "40 1.500000 key a\n", "cannot have a key event after its stage event"},
    };
    // clang-format on
    for (const auto& c : refused) {
        Recording read;
        std::string error;
        EXPECT_FALSE(readRecording(c.text, "s.rec", read, error)) << c.says;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
}

TEST(ReplayFingerprint, MovesWithTheScreenTheRandomGeneratorAndTheMusic) {
    TestConsole console;
    // Without a game part the fingerprint is the console's alone, so each difference below comes
    // from the console.
    describeGame({});
    seedRandom(1);
    uint64_t start = stateFingerprint();
    // Taking the fingerprint must not alter what it covers, such as the random generator;
    // otherwise every later comparison would be worthless.
    EXPECT_EQ(stateFingerprint(), start);
    const struct {
        const char* what;
        void (*change)();
    // clang-format off
    } CHANGES[] = {
        {"a cell", [] { writeText("x"); }},
        {"the cursor", [] { locate(3, 3); }},
        {"a colour", [] { setColour(9); }},
        {"a palette register", [] { setPalette(5, 40); }},
        {"the width", [] { setWidth(40); }},
        {"a random draw", [] { random(); }},
        {"the tempo", [] { playMusic("t200"); }},
        {"the articulation", [] { playMusic("ms"); }},
    };
    // clang-format on
    uint64_t before = start;
    // The changes pile up, and each is compared with the state just before it, not with the start.
    // A new row must therefore really alter the state its predecessors leave.
    for (const auto& change : CHANGES) {
        change.change();
        uint64_t after = stateFingerprint();
        EXPECT_NE(after, before) << change.what;
        before = after;
    }
    // The function gets the finished console hash and its return value is the result, so flipping
    // the lowest bit shows up unchanged.
    describeGame({[](uint64_t hash) { return hash ^ 1; }, nullptr, nullptr});
    EXPECT_EQ(stateFingerprint(), before ^ 1) << "the game's part is folded in last";
    // The description outlasts this test's calls, so it is emptied again for the tests that
    // follow.
    describeGame({});
}

}  // namespace
}  // namespace zandrovia
