// SPDX-License-Identifier: GPL-2.0-or-later
// What a person is shown: the flicker of cells that a loop keeps rewriting, the display
// clock, the idle policy of polling screens and the final screen.
#include "support/test_console.h"
#include "console/core/key_repeat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <set>

namespace zandrovia {
namespace {

// Cell (1, 1) as each refresh showed it, beside the model at that moment.
struct Shown {
    ScreenCell display, model;
};

struct Recorder {
    TestConsole console;
    std::vector<Shown> shown;
    Recorder() {
        console.showDisplay(
            [this](const ScreenModel& display) { shown.push_back({display.cells[0][0], screen.cells[0][0]}); });
    }
};

void writeCorner(int fore, const char* text) {
    setColour(fore, 0);
    locate(1, 1);
    writeText(text);
}

// Polls that find nothing, a millisecond of the virtual clock each.
void pollAWhile(int polls) {
    for (int i = 0; i < polls; ++i) pollKey();
}

TEST(Flicker, OnlyALoopThatRewritesACellWithDifferentValuesShowsThemInTurn) {
    struct Case {
        const char* name;
        std::function<void(int round)> round;   // the writes of one round, then it polls
        bool flickers;
    // clang-format off
    } cases[] = {
        {"colours 0..8 every round",
         [](int) { for (int c = 0; c <= 8; ++c) writeCorner(c, "X"); }, true},
        {"red then white every round", [](int) { writeCorner(4, "\x10"); writeCorner(15, "\x10"); }, true},
        {"cleared and redrawn once",
         [](int round) {
             if (round == 0) {
                 clearScreen();
                 writeCorner(7, "A");
             }
         }, false},
        {"changed once a pass", [](int round) { writeCorner(round % 2 ? 2 : 3, "A"); }, false},
        {"blanked and redrawn every pass, with music between",
         [](int) {
             writeCorner(7, " ");
             playMusic("p64");
             writeCorner(7, "A");
         }, false},
        {"two screens straight after one another",
         [](int round) {
             if (round < 2) {
                 clearScreen();
                 writeCorner(7, round == 0 ? "A" : "B");
             }
         }, false},
        {"the same value rewritten", [](int) { writeCorner(7, "A"); writeCorner(7, "A"); }, false},
    };
    // clang-format on
    for (const Case& c : cases) {
        Recorder recorder;
        for (int round = 0; round < 1000; ++round) {
            c.round(round);
            if (round < 2) pushKey("x");  // the first rounds end at once, as when keys are typed ahead
            pollKey();
        }
        std::set<int> colours;
        bool differed = false;
        for (const Shown& s : recorder.shown) {
            colours.insert(s.display.attr & 15);
            differed |= s.display.code != s.model.code || s.display.attr != s.model.attr;
        }
        ASSERT_GT(recorder.shown.size(), 30u) << c.name;
        EXPECT_EQ(differed, c.flickers) << c.name;
        if (std::string(c.name) == "colours 0..8 every round") {
            EXPECT_EQ(colours.size(), 9u) << c.name;
            // In turn: from the second round on, each refresh shows the colour after the one before.
            for (std::size_t i = 2; i < recorder.shown.size(); ++i)
                EXPECT_EQ(recorder.shown[i].display.attr & 15, ((recorder.shown[i - 1].display.attr & 15) + 1) % 9)
                    << "refresh " << i;
        }
        if (std::string(c.name) == "red then white every round") {
            EXPECT_EQ(colours, (std::set<int>{4, 15})) << c.name;
        }
    }
}

TEST(Flicker, StopsWithTheLoopAndNeverShowsWhatTheCellNoLongerHolds) {
    Recorder recorder;
    for (int round = 0; round < 300; ++round) {
        for (int c = 0; c <= 8; ++c) writeCorner(c, "X");
        pollKey();
    }
    ASSERT_TRUE(flickering());
    writeCorner(7, " ");  // the loop is left and the cell blanked in the same round
    std::size_t before = recorder.shown.size();
    while (recorder.shown.size() == before) pollKey();
    EXPECT_EQ(recorder.shown.back().display.code, ' ');
    pollAWhile(40);
    EXPECT_FALSE(flickering());
    for (std::size_t i = before; i < recorder.shown.size(); ++i) {
        EXPECT_EQ(recorder.shown[i].display.code, ' ');
        EXPECT_EQ(recorder.shown[i].display.attr, recorder.shown[i].model.attr);
    }
}

TEST(DisplayClock, RefreshesAboutSeventyTimesASecondAndShowsWhatMusicWaitsOn) {
    Recorder recorder;
    writeCorner(7, "A");
    double start = recorder.console.time();
    while (recorder.console.time() - start < 1.0) pollKey();
    EXPECT_GE(recorder.shown.size(), 65u);
    EXPECT_LE(recorder.shown.size(), 71u);

    // Drawn just after a refresh, then a long note: shown within a frame, during the note.
    pollKey();
    std::size_t before = recorder.shown.size();
    writeCorner(7, "B");
    playMusic("l2c");
    ASSERT_GT(recorder.shown.size(), before);
    EXPECT_EQ(recorder.shown[before].display.code, 'B');
}

// Passes as a match runs them: two polls, each key drawn as it is taken, then the rest
// of the pass. Keys come at different points of the beat, some of them two at once.
TEST(DisplayClock, ShowsWhatAKeyDidAtTheFirstRefreshAfterItsPoll) {
    Recorder recorder;
    std::vector<double> refreshes;
    recorder.console.showDisplay([&](const ScreenModel& display) {
        recorder.shown.push_back({display.cells[0][0], screen.cells[0][0]});
        refreshes.push_back(recorder.console.time());
    });
    playMusic("t255");
    struct Taken {
        double at;
        std::size_t refreshesBefore;
        char drawn;
    };
    std::vector<Taken> taken;
    char next = 'a';
    for (int pass = 0; pass < 400; ++pass) {
        if (pass % 7 == 3) pushKey("k");
        if (pass % 11 == 5) {
            pushKey("k");
            pushKey("k");
        }
        for (int poll = 0; poll < 2; ++poll)
            if (!pollKey().empty()) {
                taken.push_back({recorder.console.time(), refreshes.size(), next});
                writeCorner(7, std::string(1, next).c_str());
                next = next == 'z' ? 'a' : char(next + 1);
            }
        playMusic("p64");
    }
    ASSERT_GT(taken.size(), 80u);
    for (const Taken& t : taken) {
        // The first refresh after the poll shows the key's letter (or a later key's, when
        // two were taken in one pass), and comes before the pass is out.
        ASSERT_LT(t.refreshesBefore, refreshes.size());
        const char first = char(recorder.shown[t.refreshesBefore].display.code);
        EXPECT_TRUE(first == t.drawn || first == (t.drawn == 'z' ? 'a' : t.drawn + 1))
            << "key at " << t.at << " shown as " << first;
        EXPECT_LT(refreshes[t.refreshesBefore] - t.at, 0.001) << "key at " << t.at;
    }
}

TEST(DisplayClock, UnchangedModelKeepsItsVersion) {
    TestConsole console;
    std::vector<uint64_t> versions;
    console.showDisplay([&](const ScreenModel& display) { versions.push_back(display.version); });
    writeCorner(7, "A");
    pollAWhile(100);
    writeCorner(7, "A");  // the same again: the version of the model moves, the display's not
    pollAWhile(100);
    ASSERT_GT(versions.size(), 3u);
    for (std::size_t i = 1; i < versions.size(); ++i) EXPECT_EQ(versions[i], versions[0]) << "refresh " << i;
    writeCorner(7, "B");
    pollAWhile(100);
    EXPECT_NE(versions.back(), versions[0]);
}

// A backend on a real clock as far as the core can tell, moved by the test: every wait
// jumps to its end, and every look at the clock finds a microsecond gone (the spun end
// of a music wait needs time to pass); the lengths of the idle waits and the deadlines
// of the music waits are recorded.
double fakeTime = 0;
std::vector<double> idleWaits;
std::vector<double> musicWaits;
std::function<void()> duringWait;
void fakeWait(double until) {
    if (duringWait) duringWait();
    if (waitKind() == WaitKind::Music) musicWaits.push_back(until);
    if (waitKind() == WaitKind::Idle) idleWaits.push_back(until - fakeTime);
    if (until > fakeTime) fakeTime = until;
}

TEST(IdlePolicy, NoWaitJustAfterMusicThenShortWaitsThenLongerOnesOnceQuiet) {
    TestConsole console;
    const Backend* saved = backend;
    Backend real = *backend;
    real.wait = fakeWait;
    real.now = [] { return fakeTime += 1e-6; };
    real.pollStep = 0;
    backend = &real;
    fakeTime = 0;
    resetWaiting();
    // The idle wait of an empty poll after an empty poll at time t.
    auto idleAt = [](double t) {
        fakeTime = t;
        idleWaits.clear();
        pollKey();
        pollKey();
        return idleWaits.empty() ? -1.0 : idleWaits.back();
    };
    playMusic("l64c");
    const double end = fakeTime;
    EXPECT_NEAR(idleAt(end + 0.010), 0, 1e-5);      // a match polls between the music of its passes
    EXPECT_NEAR(idleAt(end + 0.060), 0.002, 1e-5);
    EXPECT_NEAR(idleAt(end + 2.0), 0.010, 1e-5);   // nothing has happened for a second
    duringWait = [] {
        if (waitKind() == WaitKind::Poll) pushKey("a");
    };
    fakeTime = end + 3.0;
    EXPECT_EQ(pollKey(), "a");
    duringWait = nullptr;
    EXPECT_NEAR(idleAt(end + 3.1), 0.002, 1e-5);   // a key came a moment ago
    backend = saved;
}

// Long after anything happened, an empty poll on a screen the loop leaves alone sleeps
// until the first moment the program could see something else: the clock's next tick
// when the loop reads it, a held key's next repeat, and no later than the backend's
// longest sleep (a tenth of a second, longer where its waits see everything). A loop
// that writes between its polls still looks every 10 ms.
TEST(IdlePolicy, AScreenLongStillSleepsUntilTheNextMomentThatCouldChangeIt) {
    TestConsole console;
    const Backend* saved = backend;
    const KeyRepeatSettings savedRepeat = keyRepeat;
    Backend real = *backend;
    real.wait = fakeWait;
    real.now = [] { return fakeTime += 1e-6; };
    real.timeOfDay = [] { return 1000 + fakeTime; };
    real.pollStep = 0;
    backend = &real;
    fakeTime = 0;
    resetWaiting();
    pollKey();
    pollKey();
    keyRepeat.delay = 5;
    // The wait to the clock's next tick, past it by a little, from the time of day now.
    static auto toTick = [] {
        const double tod = 1000 + fakeTime, ticks = 18.2065;
        return (std::floor(tod * ticks) + 1) / ticks - tod + 0.0005;
    };
    struct Case {
        const char* what;
        double at;                              // backend seconds at the first poll
        std::function<void()> before;           // ahead of the polls
        std::function<double()> between;        // between the last two; gives the wait, if it knows it
        double wait;                            // the last one's idle wait
        std::string key;                        // ... and what it took
    // clang-format off
    } cases[] = {
        {"nothing at all", 20, nullptr, nullptr, 0.1, ""},
        {"the loop reads the clock", 30, nullptr, [] { clockSeconds(); return toTick(); }, 0, ""},
        {"the loop writes", 40, nullptr, [] { writeCorner(7, "A"); return 0.010; }, 0, ""},
        {"a backend that sees all it waits for", 45, [&real] { real.longestSleep = 1.0; }, nullptr, 1.0, ""},
        {"a key held since a while", 50, [] { pressKey("x", 50 - 4.95); }, nullptr, 0.05, "x"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fakeTime = c.at;
        if (c.before) c.before();
        pollKey();
        pollKey();
        idleWaits.clear();
        const double wait = c.between ? c.between() : c.wait;
        EXPECT_EQ(pollKey(), c.key);
        ASSERT_FALSE(idleWaits.empty());
        EXPECT_NEAR(idleWaits.back(), wait, 1e-4);
    }
    releaseAllKeys(fakeTime);
    keyRepeat = savedRepeat;
    backend = saved;
}

// A real clock spins the last stretch of a music wait for its precision, unless the
// backend says that its wait lands on the moment by itself.
TEST(MusicWait, SpinsItsEndUnlessTheBackendWaitsPrecisely) {
    for (bool precise : {false, true}) {
        TestConsole console;
        const Backend* saved = backend;
        Backend real = *backend;
        real.wait = fakeWait;
        static int looks;
        real.now = [] {
            ++looks;
            return fakeTime += 1e-6;
        };
        real.pollStep = 0;
        real.preciseWait = precise;
        backend = &real;
        fakeTime = 0;
        resetWaiting();
        musicWaits.clear();
        looks = 0;
        playMusic("l4c");
        const double end = fakeTime;  // the note has MUSIC_RETURN_EARLY left
        ASSERT_FALSE(musicWaits.empty()) << precise;
        EXPECT_NEAR(end, 0.5 - MUSIC_RETURN_EARLY, 1e-4) << precise;
        if (precise) {
            EXPECT_NEAR(musicWaits.back(), end, 1e-5);
            EXPECT_LT(looks, 20);
        } else {
            EXPECT_NEAR(end - musicWaits.back(), 0.0004, 1e-5);
            EXPECT_GT(looks, 300);
        }
        backend = saved;
    }
}

// On a real clock a string of rests, which sounds nothing at its start, waits once
// through the rest queued before it and its own; a note still waits for its start, and
// a virtual clock keeps both waits.
TEST(MusicWait, RestsRunOnThroughTheRestBeforeOnARealClockOnly) {
    struct Case {
        const char* second;
        double pollStep;
        std::vector<double> waits;  // the deadlines of the second string's waits
    // clang-format off
    } cases[] = {
        {"p16", 0, {2 * 0.0588235 - MUSIC_RETURN_EARLY}},
        {"c16", 0, {0.0588235, 2 * 0.0588235 - MUSIC_RETURN_EARLY}},
        {"p16", 0.001, {0.0588235, 2 * 0.0588235 - MUSIC_RETURN_EARLY}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.second) + (c.pollStep > 0 ? ", virtual clock" : ", real clock"));
        TestConsole console;
        const Backend* saved = backend;
        Backend clock = *backend;
        clock.wait = fakeWait;
        clock.now = [] { return fakeTime; };
        clock.pollStep = c.pollStep;
        clock.preciseWait = true;
        backend = &clock;
        fakeTime = 0;
        resetWaiting();
        playMusic("t255");
        playMusic("p16");
        musicWaits.clear();
        playMusic(c.second);
        ASSERT_EQ(musicWaits.size(), c.waits.size());
        for (std::size_t i = 0; i < c.waits.size(); ++i) EXPECT_NEAR(musicWaits[i], c.waits[i], 1e-5);
        backend = saved;
    }
}

// A loop that changes a colour on every rest of its music, as the exit question does
// ("p16" at tempo 255), on a real clock: where nothing else can be seen, its step
// resumes at the refresh that shows what it writes, one wake-up a colour instead of two,
// each colour still shown when it was, a frame after its moment, whether the step polls
// or writes first; a key ends that wait at once, a held key's repeat comes on time.
constexpr double REST = 60.0 / 255 * 4 / 16;
double keyAt = 0;           // backend time a key comes to the wait (0: none)
int musicWakeUps = 0;
void keyedWait(double until) {
    if (waitKind() == WaitKind::Music) ++musicWakeUps;
    if (keyAt > fakeTime && keyAt <= until) {
        fakeTime = keyAt;
        keyAt = 0;
        pushKey("y");
        return;
    }
    if (until > fakeTime) fakeTime = until;
}

TEST(MusicStep, ResumesAtTheRefreshThatShowsItWhereNothingElseCanBeSeen) {
    // The loop starts a little after a refresh, which the first colour waits for.
    const double start = 0.005;
    const double moment = start + 4 * REST - MUSIC_RETURN_EARLY;  // the fourth rest's, where the fifth colour is due
    struct Case {
        const char* what;
        double keyAt;           // 0: no key
        double repeatAt;        // a key held long enough to repeat then (0: none)
        bool readsClock;
        bool writesFirst;       // the step writes, then polls
        bool precise;           // the backend's waits land on their moment; else the core spins their ends
        int wakeUps;            // the music waits of six colours (the first waits for a refresh as well)
        double taken;           // when the key was taken (0: none)
        const char* rest = "p16";
    // clang-format off
    } cases[] = {
        {"nothing comes", 0, 0, false, false, true, 7, 0},
        {"nothing comes, the ends of waits spun", 0, 0, false, false, false, 7, 0},
        {"the loop reads the clock", 0, 0, true, false, true, 12, 0},
        {"the loop writes first", 0, 0, false, true, true, 7, 0},
        // Some moments less than two frames after a refresh: what the step writes first
        // shows at once there.
        {"a shorter rest, the loop writing first", 0, 0, false, true, true, 8, 0, "p32"},
        {"a key after the moment", moment + 0.005, 0, false, false, true, 5, moment + 0.005},
        {"a key before the moment", moment - 0.005, 0, false, false, true, 6, moment},
        {"a key repeating after the moment", 0, moment + 0.004, false, false, true, 5, moment + 0.004},
    };
    // clang-format on
    struct Run {
        int wakeUps = 0;
        double taken = 0;
        std::map<int, double> shown;  // when each colour was first shown
    };
    auto run = [&](const Case& c, bool readsClock) {
        Run result;
        TestConsole console;
        console.showDisplay(
            [&](const ScreenModel& display) { result.shown.emplace(display.cells[0][0].attr & 15, fakeTime); });
        const Backend* saved = backend;
        const KeyRepeatSettings savedRepeat = keyRepeat;
        Backend real = *backend;
        real.wait = keyedWait;
        real.now =
            c.precise ? +[] { return fakeTime; } : +[] { return fakeTime += 1e-7; };  // a spin needs time to pass
        real.timeOfDay = [] { return 1000 + fakeTime; };
        real.pollStep = 0;
        real.preciseWait = c.precise;
        backend = &real;
        fakeTime = 0;
        resetWaiting();
        keyRepeat = {0.5, 1, false};
        if (c.repeatAt > 0) {
            pressKey("y", c.repeatAt - keyRepeat.delay);
            pollKey();  // the press itself
        }
        playMusic("t255");
        presentNow();
        fakeTime = start;
        musicWakeUps = 0;
        keyAt = c.keyAt;
        auto poll = [&] {
            if (!pollKey().empty()) result.taken = fakeTime;
            return result.taken > 0;
        };
        for (int colour = 1; colour <= 6; ++colour) {
            if (readsClock) clockSeconds();
            if (!c.writesFirst && colour > 1 && poll()) break;
            writeCorner(colour, "E");
            if (c.writesFirst && poll()) break;
            playMusic(c.rest);
        }
        releaseAllKeys(fakeTime);
        result.wakeUps = musicWakeUps;
        keyRepeat = savedRepeat;
        backend = saved;
        return result;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Run got = run(c, c.readsClock);
        const Run reference = run(c, true);  // a loop that reads the clock keeps its moments
        EXPECT_EQ(got.wakeUps, c.wakeUps);
        EXPECT_NEAR(got.taken, c.taken, 1e-5);
        // Colour k + 1 is written at rest k's moment; it shows when it did.
        for (int colour = 2; colour <= 6 && (c.taken == 0 || colour <= 4); ++colour) {
            ASSERT_TRUE(got.shown.count(colour) && reference.shown.count(colour)) << colour;
            EXPECT_NEAR(got.shown.at(colour), reference.shown.at(colour), 1e-5) << colour;
            if (std::string(c.rest) == "p16") {  // a frame after the moment
                EXPECT_NEAR(got.shown.at(colour), start + (colour - 1) * REST - MUSIC_RETURN_EARLY + 1 / DISPLAY_RATE,
                            1e-5);
            }
        }
    }
}

// What a step queues after a rest it resumed late in starts where it would have: a
// note's wait and its start stay on the rests' grid.
TEST(MusicStep, ANoteAfterRestsStartsOnTime) {
    TestConsole console;
    console.showDisplay([](const ScreenModel&) {});
    const Backend* saved = backend;
    Backend real = *backend;
    real.wait = keyedWait;
    real.now = [] { return fakeTime; };
    real.pollStep = 0;
    real.preciseWait = true;
    backend = &real;
    fakeTime = 0;
    keyAt = 0;
    resetWaiting();
    playMusic("t255");
    for (int colour = 1; colour <= 5; ++colour) {
        writeCorner(colour, "E");
        playMusic("p16");
        EXPECT_GT(fakeTime, colour * REST - MUSIC_RETURN_EARLY) << "ran on " << colour;
        EXPECT_LT(fakeTime, colour * REST) << colour;
    }
    playMusic("c16");
    ASSERT_EQ(console.notes.size(), 1u);
    EXPECT_NEAR(console.notes[0].start, 5 * REST, 1e-9);
    backend = saved;
}

TEST(FinalScreen, IsKeptOnlyWhenTheProgramEndsByItselfOnASignificantScreen) {
    struct Case {
        const char* name;
        std::function<void()> draw;
        bool endsByItself;
        bool kept;
    // clang-format off
    } cases[] = {
        {"a message", [] { writeCorner(7, "KORVAX.MAP not found."); }, true, true},
        {"a cleared screen", [] { clearScreen(); }, true, false},
        {"a message, stopped from outside", [] { writeCorner(7, "Start"); }, false, false},
    };
    // clang-format on
    for (const Case& c : cases) {
        EXPECT_EXIT(
            {
                TestConsole console;
                static Backend keeping;
                keeping = *backend;
                keeping.keepFinalScreen = [] { std::fputs("kept", stderr); };
                keeping.close = [](int status) {
                    std::fputs(" closed", stderr);
                    return status;
                };
                backend = &keeping;
                c.draw();
                if (c.endsByItself) endProgram(1);
                closeConsole(1);
            },
            testing::ExitedWithCode(1), c.kept ? "^kept closed$" : "^ closed$")
            << c.name;
    }
}

}  // namespace
}  // namespace zandrovia
