// SPDX-License-Identifier: GPL-2.0-or-later
// The kitty keyboard protocol with the real binary on a pseudo-terminal, the test
// playing a terminal that speaks it (or does not): what the program asks, how it takes
// presses and releases, and that it gives the terminal its keyboard mode back.
#include "console/terminal/pty_terminal.h"
#include "console/terminal/vt_model.h"

#include <gtest/gtest.h>

namespace zandrovia {
namespace {

const std::string ASK = "\x1b[?u\x1b[c";
const std::string PUSH = "\x1b[>27u";
const std::string POP = "\x1b[<u";
const std::string FOCUS_OFF = "\x1b[?1004l";
const std::string LEAVE = "\x1b[?1049l";

// A key pressed and let go, as the protocol reports it with our flags.
std::string tap(int code) {
    std::string c = std::to_string(code);
    return "\x1b[" + c + ";1:1;" + c + "u\x1b[" + c + ";1:3u";
}

// Answers both questions as a terminal that reports releases does.
bool negotiate(PtyTerminal& terminal) {
    if (!terminal.waitFor(ASK)) return false;
    terminal.type("\x1b[?0u\x1b[?62;22c");
    if (!terminal.waitFor(PUSH) || !terminal.waitFor(ASK)) return false;
    terminal.type("\x1b[?27u\x1b[?62;22c");
    terminal.rewind();  // the first screen may come before the answers
    return true;
}

// What the terminal shows, row by row: the renderer's bytes through the terminal model,
// leaving out the sequences that are not the renderer's.
std::vector<std::string> shownRows(const std::string& output, int columns, int rows) {
    std::string bytes;
    for (std::size_t i = 0; i < output.size();) {
        if (output.compare(i, 2, "\x1b[") != 0) {
            bytes += output[i++];
            continue;
        }
        std::size_t end = i + 2;
        while (end < output.size() && (unsigned char)output[end] < 0x40) ++end;
        char lead = i + 2 < output.size() ? output[i + 2] : 0;
        bool renderers =
            lead != '<' && lead != '=' && lead != '>' && end < output.size() && output[end] != 'u' &&
            output[end] != 'c' &&
            (lead != '?' || output.compare(i, 8, "\x1b[?2026h") == 0 || output.compare(i, 8, "\x1b[?2026l") == 0 ||
             output.compare(i, 6, "\x1b[?25h") == 0 || output.compare(i, 6, "\x1b[?25l") == 0);
        if (renderers) bytes.append(output, i, end + 1 - i);
        i = end + 1;
    }
    VtModel vt(columns, rows, ColourMode::Cube256);
    vt.feed(bytes);
    std::vector<std::string> shown;
    for (int r = 0; r < rows; ++r) {
        std::string row;
        for (int c = 0; c < columns; ++c) appendUtf8(row, vt.at(r, c).glyph);
        shown.push_back(row);
    }
    return shown;
}

// The X and Y of the panel's players, in the order shown: "X = 1 7     Y = 2".
std::vector<std::pair<int, int>> panelPositions(const std::vector<std::string>& rows) {
    std::vector<std::pair<int, int>> positions;
    for (const std::string& row : rows) {
        std::string packed;
        for (char c : row)
            if (c != ' ') packed += c;
        std::size_t x = packed.find("X="), y = packed.find("Y=");
        if (x == std::string::npos || y == std::string::npos) continue;
        positions.push_back({std::atoi(packed.c_str() + x + 2), std::atoi(packed.c_str() + y + 2)});
    }
    return positions;
}

// Everything the program wrote after its flags were pushed holds the pop, and the pop
// comes before the alternate screen is left.
void expectModeGivenBack(const std::string& output) {
    std::size_t pushed = output.rfind(PUSH), popped = output.rfind(FOCUS_OFF + POP), left = output.rfind(LEAVE);
    ASSERT_NE(pushed, std::string::npos);
    ASSERT_NE(popped, std::string::npos) << "the keyboard mode was not given back";
    EXPECT_LT(pushed, popped);
    EXPECT_LT(popped, left);
}

TEST(KittyTerminal, HeldKeysRepeatTogetherAndLetGo) {
    PtyTerminal terminal(100, 30, {"--mute"});
    ASSERT_TRUE(terminal.started());
    ASSERT_TRUE(negotiate(terminal));
    ASSERT_TRUE(terminal.waitFor("1 = English"));
    terminal.type(tap('1'));
    ASSERT_TRUE(terminal.waitFor("Gotta blast 'em all", 40));
    terminal.idle(0.3);
    terminal.type(tap(13));             // Start
    ASSERT_TRUE(terminal.waitFor("STAGE SELECT"));
    terminal.type(tap(13));
    ASSERT_TRUE(terminal.waitFor("HOW MANY PLAYERS"));
    terminal.type(tap(13));
    ASSERT_TRUE(terminal.waitFor("P r e s s   a n y   k e y"));
    terminal.type(tap(' '));
    ASSERT_TRUE(terminal.waitFor("G O"));
    terminal.idle(1.5);                 // past "GO !!": the match takes keys
    auto before = panelPositions(shownRows(terminal.output, 100, 30));
    ASSERT_EQ(before.size(), 2u);
    // Player 1 holds Right and player 2 holds A (left), with no repeats from the terminal.
    terminal.type("\x1b[1;1:1C\x1b[97;1:1;97u");
    terminal.idle(2);
    terminal.type("\x1b[1;1:3C\x1b[97;1:3u");
    terminal.idle(0.5);
    auto held = panelPositions(shownRows(terminal.output, 100, 30));
    ASSERT_EQ(held.size(), 2u);
    EXPECT_GE(held[0].first - before[0].first, 15) << "player 1 from X " << before[0].first;
    EXPECT_GE(before[1].first - held[1].first, 15) << "player 2 from X " << before[1].first;
    terminal.idle(1);
    EXPECT_EQ(panelPositions(shownRows(terminal.output, 100, 30)), held) << "a key went on after its release";
    // A key held when the terminal's window loses the keyboard is let go with it.
    terminal.type("\x1b[1;1:1C");
    terminal.idle(0.2);
    terminal.type("\x1b[O");
    terminal.idle(1.5);
    auto unfocused = panelPositions(shownRows(terminal.output, 100, 30));
    ASSERT_EQ(unfocused.size(), 2u);
    EXPECT_EQ(unfocused[0].first, held[0].first + 1) << "the key repeated after the focus was lost";
    terminal.type("\x1b[99;5u");        // Ctrl+C, a key event now, ends the game as the signal would
    int status = terminal.finish();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 130) << status;
    expectModeGivenBack(terminal.output);
}

TEST(KittyTerminal, EveryWayOutGivesTheKeyboardModeBack) {
    struct Case {
        const char* what;
        int sig;                        // sent to the program; 0: Ctrl+\ typed as a key event
        bool exits;
        int status;
    };
    // clang-format off
    const Case CASES[] = {
        {"a stop signal", SIGTERM, true, 143},
        {"Ctrl+\\ as a key event", 0, true, 131},
        {"a crash", SIGSEGV, false, 0},
    };
    // clang-format on
    for (const Case& c : CASES) {
        SCOPED_TRACE(c.what);
        PtyTerminal terminal(100, 30, {"--mute"});
        ASSERT_TRUE(terminal.started());
        ASSERT_TRUE(negotiate(terminal));
        ASSERT_TRUE(terminal.waitFor("1 = English"));
        terminal.idle(0.2);
        if (c.sig) terminal.signal(c.sig);
        else terminal.type("\x1b[92;5u");
        int status = terminal.finish();
        if (c.exits) { EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == c.status) << status; }
        expectModeGivenBack(terminal.output);
    }
}

// Ctrl+Z as a key event suspends the game as the signal would: the terminal gets its
// keyboard mode back with its screen, and the game's again when it returns. (On this
// pseudo-terminal, outside any shell's job control, the stop itself does not happen.)
TEST(KittyTerminal, CtrlZGivesTheModeBackForTheSuspension) {
    PtyTerminal terminal(100, 30, {"--mute"});
    ASSERT_TRUE(terminal.started());
    ASSERT_TRUE(negotiate(terminal));
    ASSERT_TRUE(terminal.waitFor("1 = English"));
    terminal.idle(0.2);
    terminal.type("\x1b[122;5u");
    ASSERT_TRUE(terminal.waitFor(FOCUS_OFF + POP)) << "the mode was kept through the suspension";
    ASSERT_TRUE(terminal.waitFor(LEAVE));
    ASSERT_TRUE(terminal.waitFor("\x1b[?1049h"));
    ASSERT_TRUE(terminal.waitFor(PUSH + "\x1b[?1004h")) << "the mode was not taken again";
    ASSERT_TRUE(terminal.waitFor("1 = English")) << "the screen was not repainted";
    int status = terminal.finish(SIGTERM, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 143) << status;
    expectModeGivenBack(terminal.output);
}

TEST(KittyTerminal, TerminalsWithoutReleasesKeepTheirOwnKeys) {
    struct Case {
        const char* what;
        std::string answer;             // to the first question
        std::string confirmation;       // to the second, when our flags were pushed
    };
    // clang-format off
    const Case CASES[] = {
        {"a terminal that answers only the device attributes", "\x1b[?62;22c", ""},
        {"a terminal that answers nothing", "", ""},
        {"a terminal that takes the flags but reports no releases", "\x1b[?0u\x1b[?62c", "\x1b[?1u\x1b[?62c"},
    };
    // clang-format on
    for (const Case& c : CASES) {
        SCOPED_TRACE(c.what);
        PtyTerminal terminal(100, 30, {"--mute"});
        ASSERT_TRUE(terminal.started());
        ASSERT_TRUE(terminal.waitFor(ASK));
        terminal.type(c.answer);
        if (!c.confirmation.empty()) {
            ASSERT_TRUE(terminal.waitFor(PUSH));
            terminal.type(c.confirmation);
            ASSERT_TRUE(terminal.waitFor(POP)) << "flags without releases were left pushed";
        }
        terminal.rewind();
        ASSERT_TRUE(terminal.waitFor("1 = English"));
        terminal.type("1");             // a plain key, as such terminals send it
        EXPECT_TRUE(terminal.waitFor("Q U O R V E N T", 30)) << "the language was not chosen";
        int status = terminal.finish(SIGTERM, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 143) << status;
        std::size_t pushes = 0;
        for (std::size_t at = terminal.output.find(PUSH); at != std::string::npos;
             at = terminal.output.find(PUSH, at + 1))
            ++pushes;
        EXPECT_EQ(pushes, c.confirmation.empty() ? 0u : 1u);
    }
}

}  // namespace
}  // namespace zandrovia
