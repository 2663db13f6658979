// SPDX-License-Identifier: GPL-2.0-or-later
// The browser's key events to key texts.
#include "console/web/web_keys.h"

#include "console/core/core.h"

#include <utility>

namespace zandrovia {

namespace {

struct Named {
    std::string_view key;
    std::string text;
};

// The keypad with Num Lock off gives the same names as the editing keys.
// clang-format off
const Named NAMED[] = {
    {"Enter", std::string(1, KEY_ENTER)},   {"Backspace", std::string(1, KEY_BACKSPACE)},
    {"Tab", std::string(1, KEY_TAB)},       {"Escape", std::string(1, KEY_ESC)},
    {"ArrowUp", extendedKey(SCAN_UP)},      {"ArrowDown", extendedKey(SCAN_DOWN)},
    {"ArrowLeft", extendedKey(SCAN_LEFT)},  {"ArrowRight", extendedKey(SCAN_RIGHT)},
    {"Home", extendedKey(SCAN_HOME)},       {"End", extendedKey(SCAN_END)},
    {"PageUp", extendedKey(SCAN_PGUP)},     {"PageDown", extendedKey(SCAN_PGDN)},
    {"Insert", extendedKey(SCAN_INS)},      {"Delete", extendedKey(SCAN_DEL)},
    {"F11", extendedKey(SCAN_F11)},         {"F12", extendedKey(SCAN_F12)},
};
// clang-format on

// The letter a Ctrl or Alt combination is made with: the layout's, or where the layout
// has no Latin letter there, the letter printed on a US keyboard at that place.
char comboLetter(const BrowserKeyEvent& event) {
    if (event.key.size() == 1) {
        char c = event.key[0];
        if (c >= 'a' && c <= 'z') return c;
        if (c >= 'A' && c <= 'Z') return char(c - 'A' + 'a');
    }
    if (event.code.size() == 4 && event.code.substr(0, 3) == "Key" && event.code[3] >= 'A' && event.code[3] <= 'Z')
        return char(event.code[3] - 'A' + 'a');
    return 0;
}

// One character of event.key (UTF-8) as a code page 437 key text; empty when the code
// page lacks it or it is a control character.
std::string characterKey(std::string_view character) {
    std::string code = cp437(character);
    if (code.size() != 1 || (unsigned char)code[0] < 32 || code[0] == 127) return {};
    if (code == "?" && character != "?") return {};
    return code;
}

}  // namespace

std::string browserKeyText(const BrowserKeyEvent& event) {
    // AltGr arrives as AltGraph, or on some systems as Ctrl+Alt: either makes a character.
    const bool altGraph =
        (event.modifiers & BROWSER_ALT_GRAPH) || ((event.modifiers & BROWSER_CTRL) && (event.modifiers & BROWSER_ALT));
    const bool alt = (event.modifiers & BROWSER_ALT) && !altGraph;
    const bool ctrl = (event.modifiers & BROWSER_CTRL) && !altGraph;

    for (const Named& named : NAMED)
        if (event.key == named.key) return named.text;
    if (event.key.size() >= 2 && event.key.size() <= 3 && event.key[0] == 'F' && event.key[1] >= '1' &&
        event.key[1] <= '9') {
        int n = event.key[1] - '0';
        if (event.key.size() == 3) n = event.key[2] >= '0' && event.key[2] <= '9' ? n * 10 + event.key[2] - '0' : 0;
        if (n >= 1 && n <= 10) return extendedKey(SCAN_F1 + n - 1);
        return {};
    }
    if (alt || ctrl) {
        char letter = comboLetter(event);
        if (!letter) return {};
        if (alt) return extendedKey(letterScanCode(letter));
        return std::string(1, char(letter - 'a' + 1));  // Ctrl+A is code 1, as in a raw terminal
    }
    // A character: one code point, in UTF-8 at most four bytes; names ("Shift", "Dead") are longer words.
    unsigned char lead = event.key.empty() ? 0 : (unsigned char)event.key[0];
    std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    if (event.key.size() != length) return {};
    return characterKey(event.key);
}

std::string padKeyText(int player, std::string_view control, const GameInterface& game) {
    // The page's names of a pad's controls; B and Back are its Esc, Start its Enter.
    static constexpr std::pair<std::string_view, int> CONTROLS[] = {
        {"Up", PAD_UP},     {"Right", PAD_RIGHT}, {"Down", PAD_DOWN},  {"Left", PAD_LEFT},
        {"Fire", PAD_FIRE}, {"Esc", PAD_EAST},    {"Enter", PAD_START}};
    for (const auto& [name, pad] : CONTROLS)
        if (control == name) return game.padKey ? game.padKey(player, pad) : std::string();
    return {};
}

}  // namespace zandrovia
