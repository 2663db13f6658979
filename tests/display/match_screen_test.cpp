// SPDX-License-Identifier: GPL-2.0-or-later
#include "display/match_screen.h"
#include "flow/key_waits.h"
#include "game/match_helpers.h"

#include <gtest/gtest.h>

namespace zandrovia {
namespace {

// Checks what the match screen shows: the place of each player's window, the character and colours
// of each tile, the windows' contents and the opening sequence with its music. The window tests
// change the shared board and players, call stampPlayers and then drawWindows, and read the result
// back from the fixture's console. The intro tests run showMatchIntro to its end and act through
// hooks called while it waits, which is how keys arrive in the middle of the sequence.
std::string times(int count, const std::string& text) {
    std::string out;
    for (int i = 0; i < count; ++i) out += text;
    return out;
}

// A window is twice halfWidth plus one column wide. With 13 it fills columns 1 to 27; with 6 two
// windows lie side by side in columns 1 to 13 and 15 to 27, with column 14 free between them. Of
// three players the third has the full width below.
TEST(WindowPlace, FollowsThePlayerCount) {
    struct Case {
        int count, p;
        WindowPlace place;
    };
    // clang-format off
    const Case cases[] = {
        {2, 1, {1, 1, 13}}, {2, 2, {13, 1, 13}},
        {3, 1, {1, 1, 6}}, {3, 2, {1, 15, 6}}, {3, 3, {13, 1, 13}},
        {4, 1, {1, 1, 6}}, {4, 2, {1, 15, 6}}, {4, 3, {13, 1, 6}}, {4, 4, {13, 15, 6}},
    };
    // clang-format on
    for (const Case& c : cases) {
        const WindowPlace place = windowPlace(c.count, c.p);
        EXPECT_EQ(place.top, c.place.top) << c.count << "/" << c.p;
        EXPECT_EQ(place.left, c.place.left) << c.count << "/" << c.p;
        EXPECT_EQ(place.halfWidth, c.place.halfWidth) << c.count << "/" << c.p;
    }
}

TEST(TileGlyph, GivesEveryCodeItsCharacterAndColours) {
    // clang-format off
    const Glyph expected[] = {
        {' ', 0, 7}, {1, 9, 7}, {1, 12, 7}, {1, 14, 7}, {1, 0, 7}, {219, 1, 0}, {'*', 4, 7}, {177, 12, 4}, {178, 9, 1},
        {'O', 12, 7}, {'V', 11, 3}, {'B', 12, 1}, {'O', 0, 7}, {'M', 4, 7}, {'F', 14, 3}, {177, 15, 12}, {'S', 14, 4},
    };
    // clang-format on
    blinkPhase = 1;
    // The table is indexed by tile code, so its rows must stay in code order up to TILE_SHIELD. It
    // holds for the blink phase set above: in phase 4 the coin would be 14, not 12.
    for (int code = 0; code <= TILE_SHIELD; ++code) {
        const Glyph glyph = tileGlyph(code);
        EXPECT_EQ(glyph.code, expected[code].code) << code;
        EXPECT_EQ(glyph.fore, expected[code].fore) << code;
        EXPECT_EQ(glyph.back, expected[code].back) << code;
    }
}

TEST(TileGlyph, ColoursTheCoinByBlinkPhase) {
    // Indexed by phase, which runs from 1 to 13; entry 0 only fills the place.
    const int coinColour[14] = {0, 12, 12, 14, 14, 14, 15, 15, 15, 14, 14, 14, 12, 12};
    for (int phase = 1; phase <= 13; ++phase) {
        blinkPhase = int16_t(phase);
        EXPECT_EQ(tileGlyph(TILE_COIN).fore, coinColour[phase]) << phase;
        EXPECT_EQ(tileGlyph(TILE_ORB).fore, 0) << phase;
    }
}

TEST(DrawWindows, ShowsTheOutsideForEveryPositionOffThePlayArea) {
    MatchFixture match(2);
    // Both cells lie inside player 1's window, where a board row is the screen row less 4 and a
    // board column the screen column less 12. They would show at row 4, column 17 and at row 9,
    // column 12, which the loops below cover.
    board[0][5] = TILE_WALL;      // row 0 and column 0 show as outside whatever they hold
    board[5][0] = TILE_COIN;
    stampPlayers();
    drawWindows();
    const TestConsole& console = match.console;
    for (int r = 1; r <= 4; ++r) {  // Board rows -3..0
        EXPECT_EQ(console.text(r, 1, 27), times(27, "▒")) << r;
        EXPECT_EQ(console.colours(r).substr(0, 54), times(27, "40")) << r;
    }
    for (int r = 5; r <= 11; ++r) {
        for (int c = 1; c <= 12; ++c) EXPECT_EQ(console.text(r, c, 1), "▒") << r << "," << c;
        EXPECT_EQ(console.text(r, 13, 1), "█") << r;  // Board column 1: the wall
    }
    EXPECT_EQ(console.text(6, 14, 1), "☺");
    // colours gives two hex digits a column, foreground first, so column 14 starts at (14 - 1) * 2
    // = 26.
    EXPECT_EQ(console.colours(6).substr(26, 2), "97");
    // Player 2 at (69, 99): Board rows 71..74 and columns 101..112 are outside too.
    EXPECT_EQ(console.text(18, 14, 1), "☺");
    EXPECT_EQ(console.colours(18).substr(26, 2), "c7");
    EXPECT_EQ(console.text(19, 14, 1), "█");
    for (int r = 20; r <= 23; ++r) EXPECT_EQ(console.text(r, 14, 1), "▒") << r;
    EXPECT_EQ(console.text(18, 16, 12), times(12, "▒"));
}

TEST(DrawWindows, KeepsDrawingAnEliminatedPlayersWindow) {
    MatchFixture match(3);
    match.place(3, 30, 50);
    board[30][51] = TILE_COIN;
    players[3].energy = 0;
    board[30][50] = TILE_FLOOR;
    stampPlayers();
    drawWindows();
    // Column 14 is the centre, cleared to floor before stampPlayers, so a blank there shows that a
    // player without energy is not stamped. The coin one cell to the right proves the window is
    // still drawn.
    EXPECT_EQ(match.console.text(18, 14, 3), " O ");  // centred on the last cell, no face
    EXPECT_EQ(match.console.text(6, 14, 1), " ");     // column 14 between two windows stays blank
}

// The whole start-of-match sequence: the screen at the key prompt, when it is over and
// after the first pass, against their fixtures; and what it plays.
TEST(ShowMatchIntro, RunsItsSequenceForEveryPlayerCount) {
    for (int count = 2; count <= 4; ++count) {
        for (int lang : {1, 2}) {
            SCOPED_TRACE(std::to_string(count) + " players, language " + std::to_string(lang));
            MatchFixture match(count, lang);
            board[3][4] = TILE_COIN;
            board[4][3] = TILE_BRICK;
            board[66][97] = TILE_WATER;
            board[5][98] = TILE_HARD_BRICK;
            ConsoleHooks hooks;
            std::string atPrompt;
            hooks.onIdle = [&] {
                if (!atPrompt.empty()) return;
                atPrompt = screenDump();
                pressKeys({"q", "r", "t"});  // the first answers the prompt, the others are flushed
            };
            showMatchIntro();
            const std::string suffix = std::to_string(count) + (lang == 1 ? "" : "_es");
            expectScreenFixture("intro_prompt_" + suffix, atPrompt);
            expectScreenFixture("intro_done_" + suffix);
            EXPECT_EQ(keysWaiting(), 0u);

            // The music in the order played: 11 rests, three countdown notes with 100 rests after
            // each, then the "GO !!" note with 4 rests, 319 entries in all.
            std::vector<std::string> expected(11, "p32p64");
            for (int n = 0; n < 3; ++n) {
                expected.push_back("o3l8b");
                expected.insert(expected.end(), 100, "p64");
            }
            expected.push_back("o4l1bl64");
            expected.insert(expected.end(), 4, "p64");
            EXPECT_EQ(match.console.music, expected);
            // The l64 that closes the last note's string stays in force after the sequence,
            // although the note itself was played at l1.
            EXPECT_EQ(musicState.length, 64);

            runPass();
            expectScreenFixture("first_pass_" + suffix);
        }
    }
}

// A key pressed while "GO !!" shows is not flushed: it waits for the first pass.
TEST(ShowMatchIntro, FlushesKeysOfTheCountdownOnly) {
    MatchFixture match(2);
    ConsoleHooks hooks;
    hooks.feedWhenIdle({" "});
    bool duringCountdown = false, duringGo = false;
    hooks.onWait = [&] {
        const std::vector<std::string>& music = match.console.music;
        // Entry 12 is the first countdown note, so 61 entries means 49 rests after it, well inside
        // the countdown.
        if (!duringCountdown && music.size() == 11 + 50) {
            pushKey("x");
            duringCountdown = true;
        }
        if (!duringGo && music.back() == "o4l1bl64") {
            pushKey("w");
            duringGo = true;
        }
    };
    showMatchIntro();
    // Without this the test could pass with "x" never pushed, since "w" alone would also leave one
    // key waiting.
    ASSERT_TRUE(duringCountdown && duringGo);
    EXPECT_EQ(keysWaiting(), 1u);
    EXPECT_EQ(pollKey(), "w");
}

}  // namespace
}  // namespace zandrovia
