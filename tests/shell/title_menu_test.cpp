// SPDX-License-Identifier: GPL-2.0-or-later
#include "shell/title_menu.h"

#include "keys/bindings.h"
#include "match/state.h"
#include "support/console_hooks.h"
#include "shell/logo_intro.h"
#include "shell/startup.h"
#include "support/test_console.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace zandrovia {
namespace {

const double CLOCK_TICK = 1 / 18.2065;
const std::string ENTER = "\r";

bool menuShowing() { return screenText(18, 36, 5) == "Start"; }

// The seconds the given strings block for, one after another, from the start state.
double musicSeconds(const std::vector<std::pair<std::string, int>>& strings) {
    MusicState state;
    double seconds = 0;
    for (const auto& [text, count] : strings)
        for (int i = 0; i < count; ++i)
            for (const MusicEvent& event : parseMusic(text, state)) seconds += event.duration;
    return seconds;
}

std::vector<std::string> expand(const std::vector<std::pair<std::string, int>>& strings) {
    std::vector<std::string> out;
    for (const auto& [text, count] : strings) out.insert(out.end(), std::size_t(count), text);
    return out;
}

// Every step of the logo intro and of the title sequence, in order.
// clang-format off
const std::vector<std::pair<std::string, int>> LOGO_AND_TITLE_MUSIC = {
    {"p64", 34},                            // the wipe, at tempo 120
    {"t200", 1},
    {"p64", 16 * 2 + 33 + 16 * 2 + 31},     // the four edges of the frame
    {"p64", 31 + 2},                        // the dividers, then two rests
    {"p64", 1},                             // panels and shadow drawn
    {"l4o4dp64", 1}, {"ep64", 1}, {"fp64", 1}, {"gp64", 1},
    {"t120l16o4cl4g", 1},
    {"t120", 1},                            // the title
    {"p8p16p64", 7},
    {"t145", 1},
    {"l64o2bagfedcp64", 11 + 5},
    {"t120", 1},
    {"o4l64cp64", 11 + 4},
    {"o5l32c", 1},
};
// clang-format on

class TitleAndMenu : public ::testing::Test {
protected:
    TestConsole console;
    void SetUp() override {
        resetRunState();
        language = 1;
        setDefaultBindings();
    }
    void TearDown() override { resetRunState(); }
};

TEST_F(TitleAndMenu, TheMenuComesWhenTheLogoAndTitleMusicHavePlayed) {
    pushKey("1");
    startUp();
    double chosen = console.time();
    std::size_t firstString = console.music.size();
    double menuAt = -1;
    std::size_t menuString = 0;
    ConsoleHooks hook([&] {
        if (menuAt < 0 && menuShowing()) {
            menuAt = console.time();
            menuString = console.music.size();
        } else if (menuAt >= 0 && console.time() > menuAt + 0.1 && keysWaiting() == 0) {
            pushKey(ENTER);  // Start
        }
    });
    playLogoIntro();
    runTitleAndMenu();

    ASSERT_GE(menuAt, 0);
    std::vector<std::string> played(console.music.begin() + long(firstString),
                                    console.music.begin() + long(menuString));
    EXPECT_EQ(played, expand(LOGO_AND_TITLE_MUSIC));
    // The maker line waits for more than four clock readings' worth of seconds; the
    // closing strings of the logo and of the title return a little before they end.
    double expected = musicSeconds(LOGO_AND_TITLE_MUSIC) + 4;
    EXPECT_GT(menuAt - chosen, expected - CLOCK_TICK - 2 * MUSIC_RETURN_EARLY);
    EXPECT_LT(menuAt - chosen, expected + CLOCK_TICK);
    EXPECT_EQ(musicState.tempo, 120);
    EXPECT_EQ(console.music.back(), "o4l16mncl8e.p64");
}

TEST_F(TitleAndMenu, TheBannerColoursMoveNinePlacesEachRedrawAndNeverShowBlack) {
    // Foreground of the first character of letter cell a of banner row r, at every redraw.
    auto foreground = [](int r, int a) {
        int column = r <= 4 ? 5 * a + 5 : 5 * a + 10;
        return std::stoi(screenRowColours(r + 2).substr(std::size_t(2 * column - 2), 1), nullptr, 16);
    };
    std::vector<std::vector<int>> redraws;  // colours of (1, 1), (1, 2), (2, 1), (4, 11), (6, 8), (9, 11)
    std::vector<std::size_t> redrawPass;    // the menu pass in which each redraw came
    std::size_t menuMusic = 0;              // every menu pass plays one string
    ConsoleHooks hook([&] {
        if (!menuShowing()) return;
        if (menuMusic == 0) menuMusic = console.music.size();
        std::size_t pass = console.music.size() - menuMusic;
        if (pass == 0) return;
        std::vector<int> now = {foreground(1, 1),  foreground(1, 2), foreground(2, 1),
                                foreground(4, 11), foreground(6, 8), foreground(9, 11)};
        if (redraws.empty() || redraws.back() != now) {
            redraws.push_back(now);
            redrawPass.push_back(pass);
        }
        if (pass == 40 && keysWaiting() == 0) pushKey(ENTER);
    });
    runTitleAndMenu();

    ASSERT_GE(redraws.size(), 10u);
    // The first redraw starts at colour 1 and moves on for each of the 99 (row, cell) pairs.
    auto first = [](int r, int a) { return ((r - 1) * 11 + a - 1) % 15 + 1; };
    EXPECT_EQ(redraws[0],
              (std::vector<int>{first(1, 1), first(1, 2), first(2, 1), first(4, 11), first(6, 8), first(9, 11)}));
    for (std::size_t k = 1; k < redraws.size(); ++k)
        for (std::size_t i = 0; i < redraws[k].size(); ++i) {
            EXPECT_EQ(redraws[k][i], (redraws[k - 1][i] - 1 + 9) % 15 + 1) << k << " " << i;
            EXPECT_NE(redraws[k][i], 0);
        }
    // A redraw on the first pass and then on every second one.
    for (std::size_t k = 0; k < redrawPass.size(); ++k) EXPECT_EQ(redrawPass[k], 2 * k + 1);
}

TEST_F(TitleAndMenu, LeftAloneTheMenuReplaysTheTitleAfterMoreThanFifteenSeconds) {
    double shownAt = -1, replayAt = -1, againAt = -1;
    bool moving = false;
    ConsoleHooks hook([&] {
        if (shownAt < 0 && menuShowing()) shownAt = console.time();
        if (shownAt >= 0 && replayAt < 0 && !menuShowing()) replayAt = console.time();
        // Moving the marker about does not put the replay off.
        if (shownAt >= 0 && replayAt < 0 && keysWaiting() == 0 && console.time() > shownAt + 1) {
            pushKey(extendedKey(moving ? 72 : 80));
            moving = !moving;
        }
        if (replayAt >= 0 && againAt < 0 && menuShowing()) againAt = console.time();
        if (againAt >= 0 && console.time() > againAt + 0.1 && keysWaiting() == 0) pushKey(ENTER);  // on Start again
    });
    runTitleAndMenu();
    ASSERT_GE(replayAt, 0);
    EXPECT_GT(replayAt - shownAt, 15);
    EXPECT_LT(replayAt - shownAt, 15 + CLOCK_TICK + 0.1);
}

TEST_F(TitleAndMenu, BackFromOptionsOrHelpTheMarkerIsOnStartAndTheFifteenSecondsStartAgain) {
    struct Case {
        const char* name;
        std::vector<std::string> open;     // from Start
        const char* shown;                 // stands on the screen once it is open
        std::vector<std::string> leave;
    // clang-format off
    } cases[] = {
        {"Options", {extendedKey(80), ENTER}, "KEYBOARD", {"\x1b"}},
        {"Help", {extendedKey(80), extendedKey(80), ENTER}, "GAME RULES", {"x", "x"}},
    };
    // clang-format on
    for (const Case& c : cases) {
        int phase = 0;
        double menuAt = -1, openedAt = -1, backAt = -1, replayAt = -1;
        bool markerOnStart = false;
        ConsoleHooks hook([&] {
            double now = console.time();
            if (phase == 0 && menuShowing() && menuAt < 0) menuAt = now;
            if (phase == 0 && menuAt >= 0 && now > menuAt + 0.1) {  // past the menu's own flush
                for (const std::string& key : c.open) pushKey(key);
                phase = 1;
            } else if (phase == 1 && screenShows(c.shown)) {
                openedAt = now;
                phase = 2;
            } else if (phase == 2 && now > openedAt + 12) {  // long enough that the first menu's 15 s are over
                for (const std::string& key : c.leave) pushKey(key);
                phase = 3;
            } else if (phase == 3 && menuShowing()) {
                backAt = now;
                markerOnStart =
                    screenText(18, 34, 1) == "►" && screenText(19, 34, 1) == " " && screenText(20, 34, 1) == " ";
                phase = 4;
            } else if (phase == 4 && !menuShowing()) {
                replayAt = now;
                phase = 5;
            } else if (phase == 5 && menuShowing()) {
                menuAt = now;
                phase = 6;
            } else if (phase == 6 && now > menuAt + 0.1 && keysWaiting() == 0) {
                pushKey(ENTER);  // Start
            }
        });
        runTitleAndMenu();
        ASSERT_GE(replayAt, 0) << c.name;
        EXPECT_TRUE(markerOnStart) << c.name;
        EXPECT_GT(replayAt - backAt, 15) << c.name;
        EXPECT_LT(replayAt - backAt, 15 + CLOCK_TICK + 0.1) << c.name;
    }
}

TEST_F(TitleAndMenu, AKeyPressedDuringTheHelpTuneTurnsToPageTwoAtOnce) {
    double menuAt = -1, pressedAt = -1, page2At = -1, backAt = -1;
    ConsoleHooks hook([&] {
        double now = console.time();
        if (menuAt < 0) {
            if (menuShowing()) menuAt = now;
        } else if (pressedAt < 0) {
            if (now > menuAt + 0.1 && keysWaiting() == 0 && console.music.back() == "p64") {
                pushKey(extendedKey(80));
                pushKey(extendedKey(80));
                pushKey(ENTER);  // Help
            }
            if (console.music.back() == "o4l16mncl8e.p64") {
                pushKey("x");  // while the confirmation tune plays
                pressedAt = now;
            }
        } else if (page2At < 0) {
            if (screenShows("You may run into these items")) {
                page2At = now;
                pushKey("x");  // leaves page 2
            } else if (now > pressedAt + 5 && keysWaiting() == 0) {
                pushKey("x");  // the early key was lost: turn the page so that the test ends
            }
        } else if (backAt < 0) {
            if (menuShowing()) backAt = now;
        } else if (now > backAt + 0.1 && keysWaiting() == 0) {
            pushKey(ENTER);  // Start
        }
    });
    runTitleAndMenu();
    ASSERT_GE(page2At, 0);
    EXPECT_LT(page2At - pressedAt, 0.6) << "page 2 came with the key pressed during the tune, not a later one";
}

TEST(LogoIntro, KeysDuringTheAnimationAreLostAndTheMakerLineEndsOnAKey) {
    TestConsole console;
    double makerAt = -1, pushedAt = -1;
    ConsoleHooks hook([&] {
        if (!screenShows("Q U O R V E N T")) {
            if (console.time() > pushedAt) pushKey("x");
            pushedAt = console.time();
        } else if (makerAt < 0) {
            makerAt = console.time();
        } else if (console.time() > makerAt + 1 && keysWaiting() == 0) {
            pushKey(" ");
        }
    });
    playLogoIntro();
    ASSERT_GE(makerAt, 0);
    EXPECT_NEAR(console.time() - makerAt, 1, 0.01);  // not at once: the early keys were thrown away
    EXPECT_EQ(keysWaiting(), 0u);
    for (int reg : {1, 2, 4, 5}) EXPECT_EQ(screen.palette[reg], startPalette(reg)) << reg;
    EXPECT_EQ(musicState.tempo, 120);
    EXPECT_EQ(musicState.length, 4);
    for (int row = 1; row <= 25; ++row) {
        EXPECT_EQ(console.row(row), std::string(80, ' ')) << row;
        EXPECT_EQ(console.colours(row), [] {
            std::string s;
            for (int i = 0; i < 80; ++i) s += "70";
            return s;
        }()) << row;
    }
}

TEST(LogoIntro, ThePanelsAreDrawnHiddenAndRevealedOneByOne) {
    TestConsole console;
    std::vector<std::vector<int>> palettes;  // registers 4, 1, 5, 2 at each note
    ConsoleHooks hook([&] {
        const std::string& last = console.music.empty() ? std::string() : console.music.back();
        if (last == "l4o4dp64" || last == "ep64" || last == "fp64" || last == "gp64" || last == "t120l16o4cl4g") {
            std::vector<int> now = {screen.palette[4], screen.palette[1], screen.palette[5], screen.palette[2]};
            if (palettes.empty() || palettes.back() != now) palettes.push_back(now);
        }
    });
    playLogoIntro();
    EXPECT_EQ(palettes,
              (std::vector<std::vector<int>>{{4, 7, 7, 7}, {7, 1, 7, 7}, {7, 7, 5, 7}, {7, 7, 7, 2}, {4, 1, 5, 2}}));
}

}  // namespace
}  // namespace zandrovia
