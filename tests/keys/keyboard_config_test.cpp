// SPDX-License-Identifier: GPL-2.0-or-later
#include "keys/keyboard_config.h"

#include "keys/bindings.h"
#include "keys/key_names.h"
#include "match/state.h"
#include "support/console_hooks.h"
#include "support/test_console.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace zandrovia {
namespace {

// Drives the keyboard configuration screen with scripted key presses and checks the key table, the
// two options and the text on the screen. Except in the blinking test, configure() feeds the keys,
// copies the screen once they are used up and sends Esc; field() and marker() then read that copy,
// while the bindings and options are read directly. Those are shared globals, so they last from
// one configure() call to the next until SetUp() puts the defaults back. The blinking test
// installs its own hook, since it has to look at the screen while a capture is still open.
const std::string UP = extendedKey(72), DOWN = extendedKey(80), LEFT = extendedKey(75), RIGHT = extendedKey(77);
const std::string ENTER = "\r", ESC = "\x1b";

// Runs the screen on the given keys. Once they are used up, the screen as it stands is
// kept in `shown` and Esc leaves it.
class KeyboardConfiguration : public ::testing::Test {
protected:
    TestConsole console;
    std::vector<std::string> shown;     // rows 1..25 as UTF-8, [0] unused

    void SetUp() override {
        resetRunState();
        language = 1;
        setDefaultBindings();
    }
    void TearDown() override { resetRunState(); }

    // The keys must not stop inside a capture: the hook sends a single Esc, and an open capture
    // would take it, leaving the screen running.
    void configure(const std::vector<std::string>& keys) {
        std::size_t next = 0;  // the buffer holds only so many: handed over as it takes them
        auto handOver = [&] {
            while (next < keys.size() && pushKey(keys[next])) ++next;
        };
        handOver();
        shown.clear();
        ConsoleHooks hook([&] {
            handOver();
            // The copy waits for an empty buffer as well as an empty list, since handed-over keys
            // may still be unread. The check on shown keeps it to one copy and one closing Esc.
            if (next < keys.size() || keysWaiting() != 0 || !shown.empty()) return;
            // Fills index 0, so that screen row 7 is shown[7].
            shown.push_back("");
            for (int row = 1; row <= 25; ++row) shown.push_back(console.row(row));
            pushKey(ESC);
        });
        runKeyboardConfiguration();
        ASSERT_FALSE(shown.empty());
    }

    // The name field of player p, action a, as shown when the keys were used up.
    std::string field(int p, int a) const { return cut(shown[std::size_t(5 + 2 * a)], 12 * p + 5, 10); }
    // The marker cell is just left of the name: for player 1, action 1 the name starts at row 7,
    // column 17, and the marker is in column 16.
    std::string marker(int p, int a) const { return cut(shown[std::size_t(5 + 2 * a)], 12 * p + 4, 1); }

    static std::string cut(const std::string& utf8Row, int column, int length) {
        // Rows are UTF-8; count characters, not bytes.
        std::string out;
        int at = 1;
        for (std::size_t i = 0; i < utf8Row.size();) {
            std::size_t n = 1;
            unsigned char c = utf8Row[i];
            // The lead byte gives the character's length: "►" starts with 0xE2, so its three bytes
            // count as one column.
            if (c >= 0xF0) n = 4;
            else if (c >= 0xE0) n = 3;
            else if (c >= 0xC0) n = 2;
            if (at >= column && at < column + length) out += utf8Row.substr(i, n);
            i += n;
            ++at;
        }
        return out;
    }

    // A set drops duplicates, so 20 entries from 4 players with 5 actions mean that no two cells
    // share a key.
    void expectUnique() {
        std::set<std::string> keys;
        for (int p = 1; p <= 4; ++p)
            for (int a = 1; a <= ACTIONS; ++a) keys.insert(keyBinding[p][a]);
        EXPECT_EQ(keys.size(), 20u);
    }
};

TEST_F(KeyboardConfiguration, ATakenKeySwapsWithTheEditedCellsOldKey) {
    struct Case {
        int lang;
        const char* upName;
    } cases[] = {{1, "Up        "}, {2, "Arriba    "}};
    for (const Case& c : cases) {
        // Undoes the previous case's swap. It also sets the language to 1, so the case's own
        // language has to be set after it.
        SetUp();
        language = int16_t(c.lang);
        configure({ENTER, "w"});  // player 1's UP gets player 2's UP
        EXPECT_EQ(keyBinding[1][ACTION_UP], "W");
        EXPECT_EQ(keyBinding[2][ACTION_UP], UP);
        EXPECT_EQ(field(1, 1), "W         ");
        EXPECT_EQ(field(2, 1), c.upName);
        expectUnique();
    }
}

// RIGHT goes to player 2, and three DOWNs go from action 1 to action 4, LEFT. That cell's old key
// "A" has to end up with player 4.
TEST_F(KeyboardConfiguration, TheDisplacedKeyMovesToTheCellThatHeldTheNewOne) {
    // Player 4's DOWN "M" to player 2's LEFT; only that cell held "M".
    configure({RIGHT, DOWN, DOWN, DOWN, ENTER, "m"});
    EXPECT_EQ(keyBinding[2][ACTION_LEFT], "M");
    EXPECT_EQ(keyBinding[4][ACTION_DOWN], "A");
    EXPECT_EQ(field(4, 3), "A         ");
    expectUnique();
}

TEST_F(KeyboardConfiguration, EscDuringTheCaptureChangesNothing) {
    const std::string before = keyBinding[1][ACTION_UP];
    configure({ENTER, ESC});
    EXPECT_EQ(keyBinding[1][ACTION_UP], before);
    EXPECT_EQ(field(1, 1), "Up        ");
    for (int p = 1; p <= 4; ++p) EXPECT_EQ(keyBinding[p][ACTION_FIRE].size(), 1u);
}

// Upper-casing follows code page 437 and reaches the scan code byte too: 134 is å there and 143 is
// Å, so F12 is stored with 143.
TEST_F(KeyboardConfiguration, TheWholeKeyTextIsStoredUpperCased) {
    struct Case {
        std::string pressed, stored;
        const char* name;
    // clang-format off
    } cases[] = {
        {"q", "Q", "Q         "},
        {extendedKey(115), extendedKey(83), "Delete    "},  // scan code 115 upper-cased is Delete's 83
        {extendedKey(134), extendedKey(143), "F12       "},
        {"\x84", "\x8e", "Ä         "},                    // ä
    };
    // clang-format on
    for (const Case& c : cases) {
        SetUp();
        configure({ENTER, c.pressed});
        EXPECT_EQ(keyBinding[1][ACTION_UP], c.stored);
        EXPECT_EQ(field(1, 1), c.name);
    }
}

TEST_F(KeyboardConfiguration, TheSameKeyAgainChangesNothing) {
    // ENTER has opened the capture, so this RIGHT is taken as the new key and does not move the
    // cursor.
    configure({DOWN, ENTER, RIGHT});  // player 1's RIGHT is already the Right arrow
    EXPECT_EQ(keyBinding[1][ACTION_RIGHT], RIGHT);
    EXPECT_EQ(field(1, 2), "Right     ");
    EXPECT_EQ(keyBinding[4][ACTION_RIGHT], "K");
    expectUnique();
}

TEST_F(KeyboardConfiguration, TheCursorStopsAtTheEdgesOfTheGrid) {
    // Three RIGHTs and four DOWNs reach the last cell; the extra ones must do nothing. If the
    // cursor wrapped round, five and six would end at player 2, action 2.
    configure({RIGHT, RIGHT, RIGHT, RIGHT, RIGHT, DOWN, DOWN, DOWN, DOWN, DOWN, DOWN, ENTER, "q"});
    EXPECT_EQ(keyBinding[4][ACTION_FIRE], "Q");
    EXPECT_EQ(marker(4, 5), "►");
    configure({LEFT, UP, ENTER, "z"});  // a fresh visit starts at player 1, UP
    EXPECT_EQ(keyBinding[1][ACTION_UP], "Z");
    // The second LEFT and both UPs push against the edge, so the cursor is back on the first cell.
    configure({RIGHT, LEFT, LEFT, UP, UP, ENTER, "y"});
    EXPECT_EQ(keyBinding[1][ACTION_UP], "Y");
    EXPECT_EQ(marker(1, 1), "►");
    EXPECT_EQ(marker(2, 1), " ");
}

// Both options are 1 after SetUp(), so an odd number of presses turns one off and an even number
// leaves it on, in either letter case.
TEST_F(KeyboardConfiguration, EAndFToggleTheOptionsAndShowTheirStates) {
    struct Case {
        int lang;
        std::vector<std::string> keys;
        int orb, fullE;
        const char *orbText, *fullEText;
    // clang-format off
    } cases[] = {
        {1, {"e"}, 0, 1, "OFF", "ON "},
        {1, {"F"}, 1, 0, "ON ", "OFF"},
        {1, {"e", "f", "E"}, 1, 0, "ON ", "OFF"},
        {2, {"E", "F"}, 0, 0, "DESACTIVADA", "DESACTIVADO"},
        {2, {"e", "e", "F", "f"}, 1, 1, "ACTIVADA   ", "ACTIVADO   "},
    };
    // clang-format on
    for (const Case& c : cases) {
        SetUp();
        language = int16_t(c.lang);
        configure(c.keys);
        EXPECT_EQ(orbOption, c.orb);
        EXPECT_EQ(fullEOption, c.fullE);
        // The shorter state text is padded to the length of the longer one, so no letters of the
        // old state stay behind it. The texts are ASCII, so their byte size is also their width.
        EXPECT_EQ(cut(shown[17], 13, int(std::string(c.orbText).size())), c.orbText);
        EXPECT_EQ(cut(shown[17], 40, int(std::string(c.fullEText).size())), c.fullEText);
    }
}

TEST_F(KeyboardConfiguration, ASecondVisitShowsWhatWasLeft) {
    // The first "e" comes after "w" has ended the capture, so it toggles the option. The moves
    // then lead to player 3's FIRE.
    configure({ENTER, "w", "e", RIGHT, RIGHT, DOWN, DOWN, DOWN, DOWN, ENTER, " "});
    configure({});
    EXPECT_EQ(field(1, 1), "W         ");
    EXPECT_EQ(field(2, 1), "Up        ");
    EXPECT_EQ(field(3, 5), "Spacebar  ");
    EXPECT_EQ(field(4, 5), "+         ");
    EXPECT_EQ(cut(shown[17], 13, 3), "OFF");
    EXPECT_EQ(marker(1, 1), "►");
}

TEST_F(KeyboardConfiguration, EveryKeyStaysUniqueOverManyEdits) {
    // Keys taken from the table and new ones, in every cell.
    const std::string pool[] = {"W", "8", UP, "\r", " ", "Q", "+", extendedKey(59), "H", "\t", "K", "5"};
    std::vector<std::string> keys;
    // Each round moves, opens a capture and gives it a key. Steps of 5 through 12 entries visit
    // the whole pool every 12 rounds: 0, 5, 10, 3, 8, 1 and so on.
    for (int i = 0; i < 60; ++i) {
        keys.push_back(i % 3 == 0 ? RIGHT : i % 3 == 1 ? DOWN : LEFT);
        if (i % 7 == 0) keys.push_back(UP);
        keys.push_back(ENTER);
        keys.push_back(pool[(i * 5) % 12]);
    }
    configure(keys);
    expectUnique();
    for (int p = 1; p <= 4; ++p)
        for (int a = 1; a <= ACTIONS; ++a) {
            std::string name = field(p, a);
            // Strips the padding before comparing. A blank field would give npos, and npos + 1 is
            // 0, so it would compare as an empty name.
            EXPECT_EQ(name.substr(0, name.find_last_not_of(' ') + 1), utf8(keyName(keyBinding[p][a])));
        }
}

TEST_F(KeyboardConfiguration, TheCaptureBlinksOnPairsOfRestsAndEscLeavesAClearScreen) {
    std::vector<std::string> blink;  // what the name field's first cell changes to during the rests
    pushKey(ENTER);
    // Cleared once the closing keys are sent; otherwise the new name "X" could be recorded as a
    // seventh change.
    bool capturing = true;
    ConsoleHooks hook([&] {
        if (console.music.empty() || console.music.back() != "p32" || !capturing) return;
        std::string cell = console.text(7, 17, 1);
        // Only changes are kept, so several rests on the same cell content give one entry.
        if (!blink.empty() && blink.back() == cell) return;
        blink.push_back(cell);
        if (blink.size() == 6) {
            pushKey("x");
            pushKey(ESC);
            capturing = false;
        }
    });
    runKeyboardConfiguration();
    EXPECT_EQ(console.music.front(), "t120");
    EXPECT_EQ(blink, (std::vector<std::string>{"_", " ", "_", " ", "_", " "}));
    EXPECT_EQ(keyBinding[1][ACTION_UP], "X");
    for (int row = 1; row <= 25; ++row) EXPECT_EQ(console.row(row), std::string(80, ' ')) << row;
}

}  // namespace
}  // namespace zandrovia
