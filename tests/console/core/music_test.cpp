// SPDX-License-Identifier: GPL-2.0-or-later
// The timing model against the durations the game's cues are known to last, and the
// blocking rules of playMusic on the virtual clock.
#include "match/sounds.h"
#include "support/test_console.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zandrovia {
namespace {

// Checks the music strings at two levels. The timing table parses each cue with parseMusic from a
// given MusicState and adds up the event durations, so no console is needed. The blocking tests
// call playMusic on a TestConsole and read the virtual clock before and after. parseMusic changes
// the state it is handed, and playMusic does the same to the shared musicState, so what one string
// sets holds for the strings after it. The parser tests look at the last event only, and the error
// cases run in a child process.
double totalSeconds(std::string_view text, MusicState& state) {
    double total = 0;
    for (const MusicEvent& event : parseMusic(text, state)) total += event.duration;
    return total;
}

// tempo and length are what the state holds before the parse, as a cue may lean on settings from
// an earlier string. A cue that only sets state lasts 0 ms.
struct CueCase {
    const char* text;
    int tempo;
    int length;
    int milliseconds;  // what the game waits for, to the nearest millisecond
};

// Match cues at tempo 255 and default length 1/64 unless the case says otherwise.
// clang-format off
const CueCase CUES[] = {
    {CUE_MATCH_TEMPO, 120, 4, 0},
    {CUE_OPENING_STEP, 255, 64, 44},
    {CUE_COUNTDOWN_NUMBER, 255, 64, 118},
    {CUE_COUNTDOWN_STEP, 255, 8, 15},
    {CUE_GO, 255, 8, 941},
    {CUE_PASS_REST, 255, 64, 15},
    {CUE_EXIT_PROMPT_STEP, 255, 64, 59},
    {CUE_SHOT, 255, 64, 29},
    {CUE_WALL_HIT, 255, 64, 29},
    {CUE_DESTROY, 255, 64, 103},
    {CUE_WINNER, 255, 64, 265},
    {CUE_COIN, 255, 64, 44},
    {CUE_SPEED_UP, 255, 64, 118},
    {CUE_LIFE, 255, 64, 118},
    {CUE_BOMB_BRIGHT, 255, 64, 44},
    {CUE_BOMB_DARK, 255, 64, 44},
    {CUE_FULL_E, 255, 64, 294},
    {CUE_SHIELD, 255, 64, 118},
    {CUE_ITEM_ALARM, 255, 64, 471},
    {CUE_MATCH_END_STEP, 255, 64, 15},
    // Shell cues.
    {CUE_LOGO_WIPE_STEP, 120, 4, 31},
    {CUE_LOGO_TEMPO, 120, 4, 0},
    {CUE_LOGO_STEP, 200, 4, 19},
    {CUE_LOGO_NOTE_1, 200, 4, 319},
    {CUE_LOGO_NOTE_2, 200, 4, 319},
    {CUE_LOGO_NOTE_3, 200, 4, 319},
    {CUE_LOGO_NOTE_4, 200, 4, 319},
    {CUE_LOGO_CLOSE, 200, 4, 625},
    {CUE_TITLE_TEMPO, 145, 64, 0},
    {CUE_WORD_FLASH_STEP, 120, 4, 406},
    {CUE_BANNER_TEMPO, 120, 4, 0},
    {CUE_BANNER_STEP, 145, 4, 207},
    {CUE_BANNER_HOP, 120, 64, 63},
    {CUE_TITLE_END, 120, 64, 63},
    {CUE_MENU_PASS, 120, 32, 31},
    {CUE_MENU_ENTER, 120, 32, 531},
    {CUE_KEYS_TEMPO, 120, 4, 0},
    {CUE_CAPTURE_BLINK, 120, 4, 63},
};
// clang-format on

TEST(MusicTiming, EveryCueLastsWhatTheGameWaitsFor) {
    for (const CueCase& cue : CUES) {
        // A fresh state for each row keeps a tempo set by one cue from reaching the next.
        MusicState state;
        state.tempo = cue.tempo;
        state.length = cue.length;
        double seconds = totalSeconds(cue.text, state);
        // Rounding comes after the sum. A 1/64 note at tempo 255 lasts 60 / 255 * 4 / 64 = 14.7
        // ms, so one shows as 15 and three as 44.
        EXPECT_EQ(std::lround(seconds * 1000), cue.milliseconds) << cue.text << " at tempo " << cue.tempo;
    }
}

TEST(MusicTiming, BombFlashesTakeTogetherWhatTheTableSays) {
    MusicState state;
    state.tempo = 255;
    state.length = 64;
    double total = 0;
    for (int flash = 0; flash < 5; ++flash)
        total += totalSeconds(CUE_BOMB_BRIGHT, state) + totalSeconds(CUE_BOMB_DARK, state);
    // Ten flashes of 44.1 ms make 441. Adding the rounded 44s of the table would give 440, so the
    // sum stays unrounded until here.
    EXPECT_EQ(std::lround(total * 1000), 441);
}

TEST(MusicTiming, ARestInALoopPacesAtTheRest) {
    TestConsole console;
    playMusic("t255l64");
    const int passes = 1000;
    // Each call first waits for the rest before it, so the clock ends at the start of the last
    // rest: 999 * 14.7 ms, about 14.69 s.
    for (int pass = 0; pass < passes; ++pass) playMusic("p64");
    double rest = 60.0 / 255 * 4 / 64;
    // The last rest is still sounding when the loop ends.
    EXPECT_NEAR(console.time(), (passes - 1) * rest, 1e-9);
}

TEST(MusicTiming, StateOnlyStringsReturnAtOnceAndSetLaterStrings) {
    TestConsole console;
    playMusic("p4");  // a quarter rest at tempo 120 is still sounding
    double before = console.time();
    playMusic("t255l64");
    EXPECT_EQ(console.time(), before) << "a string without notes must not wait for earlier notes";
    EXPECT_EQ(musicState.tempo, 255);
    EXPECT_EQ(musicState.length, 64);
    // Parsing may alter the state it gets, so a copy is measured. The bare "c" takes its length
    // from the l64 above.
    MusicState copy = musicState;
    EXPECT_NEAR(totalSeconds("c", copy), 60.0 / 255 * 4 / 64, 1e-12);
}

TEST(MusicTiming, TwoRestsInARowWaitOutTheFirst) {
    TestConsole console;
    playMusic("t255");
    double rest = 60.0 / 255 * 4 / 16;
    playMusic("p16");
    EXPECT_NEAR(console.time(), rest - MUSIC_RETURN_EARLY, 1e-9);
    playMusic("p16");
    // The second call ends exactly one rest of 58.8 ms after the first: the early return is made
    // up, not added again.
    EXPECT_NEAR(console.time(), rest + rest - MUSIC_RETURN_EARLY, 1e-9);  // about 59 ms plus what was left
}

TEST(MusicTiming, ACallReturnsWhenItsLastNoteHasStarted) {
    TestConsole console;
    playMusic("t120l4cde");  // 0.5 s each; the last note starts at 1.0 s
    EXPECT_NEAR(console.time(), 1.5 - MUSIC_RETURN_EARLY, 1e-9);
    ASSERT_EQ(console.notes.size(), 3u);
    EXPECT_NEAR(console.notes[2].start, 1.0, 1e-9);
    // A normal note sounds for 7/8 of its duration, here 0.4375 s of 0.5 s, and the rest is
    // silence.
    EXPECT_NEAR(console.notes[0].length, 0.5 * 7 / 8, 1e-9);
}

// Each dot multiplies the length by 1.5 again, so two dots give 2.25 times, not 1.75. The octave
// steps stop at the ends: o6>a stays at 7040 Hz and o0<a at 110 Hz.
TEST(MusicParser, PitchLengthsDotsAndArticulation) {
    struct Case {
        const char* text;
        double frequency;  // of the last note
        double sounding;   // seconds the last note sounds, at tempo 120
    // clang-format off
    } cases[] = {
        {"o2a", 440, 0.5 * 7 / 8},
        {"o4a", 1760, 0.5 * 7 / 8},
        {"o3c", 523.2511, 0.5 * 7 / 8},
        {"O3C#", 554.3653, 0.5 * 7 / 8},
        {"o3d-", 554.3653, 0.5 * 7 / 8},
        {"o3 c +", 554.3653, 0.5 * 7 / 8},
        {"mlo2a8", 440, 0.25},
        {"mso2a2.", 440, 1.5 * 3 / 4},
        {"o2a4..", 440, 0.5 * 1.5 * 1.5 * 7 / 8},
        {"o2>a", 880, 0.5 * 7 / 8},
        {"o6>a", 440 * 16, 0.5 * 7 / 8},
        {"o0<a", 440 / 4.0, 0.5 * 7 / 8},
        {"l16o2a", 440, 0.125 * 7 / 8},
    };
    // clang-format on
    for (const Case& c : cases) {
        MusicState state;
        std::vector<MusicEvent> events = parseMusic(c.text, state);
        // back() on an empty vector is undefined, so an empty parse has to end the test here.
        ASSERT_FALSE(events.empty()) << c.text;
        EXPECT_NEAR(events.back().frequency, c.frequency, 0.001) << c.text;
        EXPECT_NEAR(events.back().sounding, c.sounding, 1e-9) << c.text;
    }
}

TEST(MusicParser, OutOfRangeValuesStopTheProgram) {
    const char* bad[] = {"t31", "t256", "l0", "l65", "o7", "p", "p65", "c65", "x", "mq"};
    for (const char* text : bad) {
        // The stop ends the process, so each string runs in a child with its own console, and the
        // pattern is matched against what the child writes to stderr.
        EXPECT_EXIT(
            {
                TestConsole console;
                playMusic(text);
            },
            ::testing::ExitedWithCode(EXIT_ERROR_STOP), "error 5 .*playMusic")
            << text;
    }
}

}  // namespace
}  // namespace zandrovia
