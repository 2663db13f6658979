// SPDX-License-Identifier: GPL-2.0-or-later
#include "display/match_screen.h"
#include "display/match_screen.h"
#include "display/message_row.h"
#include "game/damage.h"
#include "game/match_helpers.h"

#include <gtest/gtest.h>

namespace zandrovia {
namespace {

using Music = std::vector<std::string>;

TEST(ExitPrompt, AnswersInBothLanguagesAndLosesOtherKeys) {
    struct Case {
        int lang;
        const char* answer;
        bool leaves;
    };
    const Case cases[] = {{1, "y", true}, {1, "s", true},  {2, "y", true},
                          {2, "s", true}, {1, "n", false}, {2, "n", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.answer) + " in language " + std::to_string(c.lang));
        MatchFixture match(2, c.lang);
        ConsoleHooks hooks;
        std::vector<std::string> shown;   // the prompt and its colour at each step
        std::size_t logged = 0;
        hooks.onWait = [&] {
            if (match.console.music.size() == logged || match.console.music.back() != "p16") return;
            logged = match.console.music.size();
            shown.push_back(match.console.text(12, 8, 13) + match.console.colours(12).substr(14, 2));
        };
        pressKeys({escKey(), "x", extendedKey(SCAN_UP), c.answer, "w"});
        const bool over = runPass();
        EXPECT_EQ(over, c.leaves);
        const std::string prompt = c.lang == 1 ? "EXIT? [Y/N]  " : "¿SALIR? [S/N]";
        EXPECT_EQ(shown, (std::vector<std::string>{prompt + "10", prompt + "20", prompt + "30"}));
        EXPECT_EQ(players[1].row, 2);   // the up arrow was lost in the prompt
        if (c.leaves) {
            EXPECT_EQ(match.console.music, (Music{"p16", "p16", "p16"}));
            EXPECT_EQ(screen.width, 80);
            for (int r = 1; r <= SCREEN_ROWS; ++r) EXPECT_EQ(match.console.row(r), std::string(80, ' '));
        } else {
            EXPECT_EQ(match.console.music, (Music{"p16", "p16", "p16", "p64"}));
            EXPECT_EQ(match.console.text(12, 8, 13), std::string(13, ' '));
            EXPECT_EQ(match.console.colours(12).substr(14, 26), "30303030303030303030303030");
            EXPECT_EQ(players[2].row, 68);  // the pass went on with the second poll
        }
    }
}

// Esc is bound to nobody; here player 2 gets it as its fire key to show that after "N"
// the rest of the poll sees no key.
TEST(ExitPrompt, LeavesNoKeyForTheRestOfThePoll) {
    MatchFixture match(2);
    keyBinding[2][ACTION_FIRE] = escKey();
    pressKeys({escKey(), "n"});
    runPass();
    EXPECT_EQ(players[2].bullet.direction, DIR_NONE);
    players[1].energy = 0;                 // now player 2 is the first offered the key
    pressKeys({escKey()});
    runPass();
    EXPECT_EQ(players[2].bullet.direction, DIR_RIGHT);
}

// While the prompt waits no pass runs: the bullet in flight and the item timer stand
// still, and after "N" the pass goes on with its own bullet step and timer tick only.
TEST(ExitPrompt, HoldsTheMatchStillWhileItWaits) {
    MatchFixture match(2);
    match.place(1, 10, 10);
    players[1].bullet = Bullet{10, 30, DIR_RIGHT, 1, 1};
    itemSpawnTimer = 50;
    ConsoleHooks hooks;
    int steps = 0;
    std::size_t logged = 0;
    hooks.onWait = [&] {
        if (match.console.music.size() == logged || match.console.music.back() != "p16") return;
        logged = match.console.music.size();
        EXPECT_EQ(players[1].bullet.column, 30);
        EXPECT_EQ(itemSpawnTimer, 50);
        if (++steps == 20) pushKey("n");
    };
    pressKeys({escKey()});
    EXPECT_FALSE(runPass());
    EXPECT_EQ(steps, 20);
    EXPECT_EQ(players[1].bullet.column, 31);
    EXPECT_EQ(itemSpawnTimer, 49);
}

// With player 1 out, the next living player is the first offered Esc.
TEST(ExitPrompt, OpensForTheFirstLivingPlayer) {
    MatchFixture match(3);
    players[1].energy = 0;
    keyBinding[3][ACTION_FIRE] = escKey();
    pressKeys({escKey(), "n"});
    runPass();
    EXPECT_EQ(countCue(match.console.music, "p16"), 1);
    EXPECT_EQ(players[3].bullet.direction, DIR_NONE);   // "N" left no key for player 3
}

TEST(ExitPrompt, IsNotOpenedDuringTheWinnerCountdown) {
    MatchFixture match(2);
    matchOverCountdown = 300;
    pressKeys({escKey(), "n"});
    EXPECT_FALSE(runPass());
    EXPECT_EQ(countCue(match.console.music, "p16"), 0);
    EXPECT_EQ(keysWaiting(), 0u);
}

TEST(MainLoop, TakesTwoKeysPerPass) {
    MatchFixture match(2);
    pressKeys({"w", "w", "w"});
    runPass();
    EXPECT_EQ(players[2].row, 67);
    EXPECT_EQ(keysWaiting(), 1u);
    runPass();
    EXPECT_EQ(players[2].row, 66);
}

TEST(MainLoop, StampsTheHigherPlayerOnASharedCell) {
    MatchFixture match(3);
    players[1].row = players[3].row = 30;
    players[1].column = players[3].column = 30;
    stampPlayers();
    EXPECT_EQ(match.at(30, 30), TILE_PLAYER_3);
    players[3].energy = 0;
    match.at(30, 30) = TILE_FLOOR;
    stampPlayers();
    EXPECT_EQ(match.at(30, 30), TILE_PLAYER_1);
}

TEST(WinnerCountdown, Lasts600PassesWhileTheTextFlashes) {
    MatchFixture match(2);
    players[2].energy = 0;
    checkLastStanding();
    std::vector<int> colours;
    int passes = 0;
    bool over = false;
    while (!over && passes < 700) {
        over = runPass();
        ++passes;
        if (colours.size() < 20) colours.push_back(std::stoi(match.console.colours(12).substr(8, 1), nullptr, 16));
    }
    EXPECT_EQ(passes, 600);
    EXPECT_EQ(colours, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 7, 8, 9, 10, 11}));
    EXPECT_EQ(screen.width, 80);
}

TEST(WinnerCountdown, SkipsTheItemsAndTheOrbInThePassThatEndsIt) {
    MatchFixture match(2);
    matchOverCountdown = 1;
    itemSpawnTimer = 1;
    itemNoticeTimer = 5;
    orb = Orb{DIR_DOWN, 2, 30, 30};
    EXPECT_TRUE(runPass());
    EXPECT_EQ(itemSpawnTimer, 1);
    EXPECT_EQ(itemNoticeTimer, 5);
    EXPECT_EQ(orb.delay, 2);
    EXPECT_EQ(orb.row, 30);
}

// The closing sequence: frames close in over the windows, keys are thrown away, and
// the screen is left cleared at 80 columns.
TEST(RunMatchEnd, ClosesTheFramesAndLeavesThe40ColumnScreen) {
    MatchFixture match(4);
    stampPlayers();
    drawWindows();
    winner = 3;
    ConsoleHooks hooks;
    std::string lastFrame;
    std::size_t steps = 0;
    hooks.onWait = [&] {
        if (screen.width != 40 || match.console.music.size() == steps) return;
        steps = match.console.music.size();
        lastFrame = screenDump();
        if (steps == 33) {  // the eleventh and last move of the frames
            EXPECT_EQ(match.console.text(11, 1, 27), utf8(frameBottomText()));
            EXPECT_EQ(match.console.text(13, 1, 27), utf8(frameTopText()));
        }
    };
    pressKeys({"w", "x"});
    runMatchEnd();
    EXPECT_EQ(steps, 370u);
    EXPECT_EQ(match.console.music, Music(370, "p64"));
    EXPECT_EQ(keysWaiting(), 0u);
    expectScreenFixture("match_end_closed_4", lastFrame);
    EXPECT_EQ(screen.width, 80);
    for (int r = 1; r <= SCREEN_ROWS; ++r) EXPECT_EQ(match.console.row(r), std::string(80, ' '));
}

// A whole match, driven through its keys: player 1 walks down a corridor of twelve bombs
// and so takes all of player 2's energy; then the countdown and the closing sequence.
TEST(PlayThrough, AMatchWonByBombsEndsOnTheMenuScreen) {
    TestConsole console;
    resetRunState();
    language = 1;
    orbOption = 0;
    setDefaultBindings();
    fillPlayArea(TILE_WALL);
    for (int r = 2; r <= 15; ++r) board[r][2] = r >= 3 && r <= 14 ? TILE_BOMB : TILE_FLOOR;
    board[69][99] = TILE_FLOOR;
    seedRandom(3);
    setUpMatch();
    ConsoleHooks hooks;
    hooks.feedWhenIdle({" "});
    showMatchIntro();
    for (int i = 0; i < 12; ++i) pushKey(extendedKey(SCAN_DOWN));
    pressKeys({escKey(), "q"});            // Esc during the countdown matches nothing
    std::string declared, closed;
    hooks.onWait = [&] {
        if (declared.empty() && console.music.back() == "o4eeebbbeeebbbeeebbb") declared = screenDump();
        if (screen.width == 40 && matchOverCountdown == 0 && winner == 1) closed = screenDump();
    };
    runMainLoop();
    EXPECT_EQ(winner, 1);
    EXPECT_EQ(players[2].energy, 0);
    EXPECT_EQ(players[1].row, 14);
    EXPECT_EQ(countCue(console.music, "p16"), 0);
    expectScreenFixture("play_through_declared", declared);
    expectScreenFixture("play_through_closed", closed);
    EXPECT_EQ(screen.width, 80);
    for (int r = 1; r <= SCREEN_ROWS; ++r) EXPECT_EQ(console.row(r), std::string(80, ' '));
}

}  // namespace
}  // namespace zandrovia
