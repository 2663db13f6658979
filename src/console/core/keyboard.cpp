// SPDX-License-Identifier: GPL-2.0-or-later
// The keyboard buffer: key texts in the order pressed, taken one per pollKey.
#include "console/core/core.h"
#include "console/core/key_repeat.h"
#include "console/core/replay.h"

#include <algorithm>

namespace zandrovia {

namespace {

std::deque<std::string> keyBuffer;
int emptyPolls = 0;

std::string takeKey() {
    std::string key = std::move(keyBuffer.front());
    keyBuffer.pop_front();
    emptyPolls = 0;
    return key;
}

bool discarding = false;  // discardKeys is under way

}  // namespace

// A full buffer drops the key, as the PC's keyboard did: a flood of input (a paste,
// a key held for long) can never queue more than a few passes' worth of keys.
bool pushKey(const std::string& keyText) {
    if (keyText.empty() || keyBufferFull()) return false;
    keyBuffer.push_back(keyText);
    return true;
}

bool keyBufferFull() { return keyBuffer.size() >= KEY_BUFFER_KEYS; }

void clearKeyBuffer() { keyBuffer.clear(); }

std::size_t keysWaiting() { return keyBuffer.size(); }

void noteBusy() { emptyPolls = 0; }

int letterScanCode(char letter) {
    static const char* const rows[] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
    static const int firstScan[] = {16, 30, 44};
    char upper = (letter >= 'a' && letter <= 'z') ? char(letter - 32) : letter;
    for (int r = 0; r < 3; ++r)
        for (int i = 0; rows[r][i]; ++i)
            if (rows[r][i] == upper) return firstScan[r] + i;
    return 0;
}

bool pollFindsNothing() {
    if (emptyPolls < 2) ++emptyPolls;  // counted up to 2 only, so that no number of polls overflows it
    return emptyPolls > 1;
}

bool takeEscape() {
    bool escape = std::find(keyBuffer.begin(), keyBuffer.end(), std::string(1, KEY_ESC)) != keyBuffer.end();
    keyBuffer.clear();
    return escape;
}

std::vector<std::string> takeKeys() {
    std::vector<std::string> keys(keyBuffer.begin(), keyBuffer.end());
    keyBuffer.clear();
    return keys;
}

namespace {

// A poll ends a round of writes. A poll that takes a key leaves a refresh that is due
// to the next poll or wait, so that the refresh shows what the key did rather than
// what stood there just before it (a whole frame sooner). A screen that polls in a
// loop with nothing else to do waits for input briefly from its second empty poll on,
// so that it does not spin.
std::string livePoll() {
    endRound();
    takeInput();
    if (!keyBuffer.empty()) {
        deferRefresh();
        return takeKey();
    }
    refreshDisplay();
    if (pollFindsNothing()) {
        idleWait();
        if (!keyBuffer.empty()) return takeKey();
    }
    return std::string();
}

}  // namespace

// A replay gives its keys instead; a recording takes every poll's result down.
std::string pollKey() {
    if (beginStep(StepKind::Poll)) return replayedKey();
    return passKey(livePoll());
}

// Only the loop knows that it throws keys away: the last poll of a flush looks to the
// backend like the first poll of a screen that waits for a key.
void discardKeys() {
    struct Flag {
        Flag() { discarding = true; }
        ~Flag() { discarding = false; }  // also when a test's hook throws from a poll
    } flag;
    while (!pollKey().empty()) {}
}

bool discardingKeys() { return discarding; }

namespace {
struct NamedKey {
    const char* name;
    std::string text;
};
// clang-format off
const NamedKey NAMED_KEYS[] = {
    {"Enter", "\r"}, {"Esc", "\x1b"}, {"Tab", "\t"}, {"Backspace", "\b"}, {"Space", " "},
    {"Up", extendedKey(SCAN_UP)}, {"Down", extendedKey(SCAN_DOWN)}, {"Left", extendedKey(SCAN_LEFT)},
    {"Right", extendedKey(SCAN_RIGHT)}, {"Home", extendedKey(SCAN_HOME)}, {"End", extendedKey(SCAN_END)},
    {"PgUp", extendedKey(SCAN_PGUP)}, {"PgDn", extendedKey(SCAN_PGDN)}, {"Ins", extendedKey(SCAN_INS)},
    {"Del", extendedKey(SCAN_DEL)}, {"F1", extendedKey(SCAN_F1)}, {"F2", extendedKey(SCAN_F1 + 1)},
    {"F3", extendedKey(SCAN_F1 + 2)}, {"F4", extendedKey(SCAN_F1 + 3)}, {"F5", extendedKey(SCAN_F1 + 4)},
    {"F6", extendedKey(SCAN_F1 + 5)}, {"F7", extendedKey(SCAN_F1 + 6)}, {"F8", extendedKey(SCAN_F1 + 7)},
    {"F9", extendedKey(SCAN_F1 + 8)}, {"F10", extendedKey(SCAN_F1 + 9)}, {"F11", extendedKey(SCAN_F11)},
    {"F12", extendedKey(SCAN_F12)},
};
// clang-format on
}  // namespace

std::string namedKeyText(const std::string& name) {
    for (const NamedKey& key : NAMED_KEYS)
        if (name == key.name) return key.text;
    return std::string();
}

std::string keyTextName(const std::string& keyText) {
    for (const NamedKey& key : NAMED_KEYS)
        if (keyText == key.text) return key.name;
    return std::string();
}

}  // namespace zandrovia
