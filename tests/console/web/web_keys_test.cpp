// SPDX-License-Identifier: GPL-2.0-or-later
#include "console/web/web_keys.h"

#include "console/core/core.h"

#include <gtest/gtest.h>

namespace zandrovia {
namespace {

// Checks browserKeyText() against a table of browser key events. Each row holds an event's key,
// code and modifiers with the text that must come back, and one loop runs them all, printing the
// row's name on a mismatch. Keys with a character expect a single byte, keys without one mostly an
// extendedKey() text, and some keys nothing at all.
struct BrowserKeyCase {
    const char* name;
    // What the layout and locks make of the key: the keypad's 8 arrives as "8" or as "ArrowUp"
    // depending on Num Lock, with the same code both times.
    const char* key;
    // The key's physical place, whatever the layout. Alt with "ф" at KeyA must still give
    // extendedKey(30), the same as Alt with "a".
    const char* code;
    // BROWSER_ bits joined with |. The combination matters: Ctrl with a letter gives its control
    // code (Z gives 0x1A, 26), while Ctrl and Alt together with "@" count as AltGr and give "@".
    int modifiers;
    // Characters are expected in code page 437, not UTF-8: ñ is the one byte A4. A letter the code
    // page lacks, such as ő, gives an empty text.
    std::string text;
};

// The same key texts as the window gives for the same keys (window_keys_test.cpp).
TEST(WebKeys, KeyEventsGiveTheKeyTextsOfTheWindow) {
    const int shift = BROWSER_SHIFT, ctrl = BROWSER_CTRL, alt = BROWSER_ALT, altGraph = BROWSER_ALT_GRAPH;
    // Marks the rows whose event must give no text.
    const std::string none;
    // clang-format off
    const BrowserKeyCase cases[] = {
        {"Up", "ArrowUp", "ArrowUp", 0, extendedKey(72)},
        {"Down", "ArrowDown", "ArrowDown", 0, extendedKey(80)},
        {"Left with Shift", "ArrowLeft", "ArrowLeft", shift, extendedKey(75)},
        {"Right", "ArrowRight", "ArrowRight", 0, extendedKey(77)},
        {"Home", "Home", "Home", 0, extendedKey(71)},
        {"End", "End", "End", 0, extendedKey(79)},
        {"PgUp", "PageUp", "PageUp", 0, extendedKey(73)},
        {"PgDn", "PageDown", "PageDown", 0, extendedKey(81)},
        {"Ins", "Insert", "Insert", 0, extendedKey(82)},
        {"Del", "Delete", "Delete", 0, extendedKey(83)},
        {"F1", "F1", "F1", 0, extendedKey(59)},
        {"F5", "F5", "F5", 0, extendedKey(63)},
        {"F10", "F10", "F10", 0, extendedKey(68)},
        {"F11", "F11", "F11", 0, extendedKey(133)},
        {"F12", "F12", "F12", 0, extendedKey(134)},
        {"F13 is no key of the PC", "F13", "F13", 0, none},
        {"Enter", "Enter", "Enter", 0, "\r"},
        {"keypad Enter", "Enter", "NumpadEnter", 0, "\r"},
        {"Backspace", "Backspace", "Backspace", 0, "\b"},
        {"Tab", "Tab", "Tab", 0, "\t"},
        {"Esc", "Escape", "Escape", 0, "\x1b"},
        {"keypad 8, Num Lock off", "ArrowUp", "Numpad8", 0, extendedKey(72)},
        {"keypad 7, Num Lock off", "Home", "Numpad7", 0, extendedKey(71)},
        {"keypad 3, Num Lock off", "PageDown", "Numpad3", 0, extendedKey(81)},
        {"keypad 0, Num Lock off", "Insert", "Numpad0", 0, extendedKey(82)},
        {"keypad point, Num Lock off", "Delete", "NumpadDecimal", 0, extendedKey(83)},
        {"keypad 5, Num Lock off", "Clear", "Numpad5", 0, none},
        {"keypad 8, Num Lock on", "8", "Numpad8", 0, "8"},
        {"keypad +", "+", "NumpadAdd", 0, "+"},
        {"Space", " ", "Space", 0, " "},
        {"a letter", "a", "KeyA", 0, "a"},
        {"a capital", "W", "KeyW", shift, "W"},
        {"a Spanish letter", "ñ", "Semicolon", 0, "\xA4"},
        {"a dead key's composition", "é", "KeyE", 0, "\x82"},
        {"a letter code page 437 lacks", "ő", "BracketLeft", 0, none},
        {"a question mark", "?", "Minus", shift, "?"},
        {"Alt+A", "a", "KeyA", alt, extendedKey(30)},
        {"Alt+Q", "q", "KeyQ", alt, extendedKey(16)},
        {"Alt+M with Shift", "M", "KeyM", alt | shift, extendedKey(50)},
        {"Alt+letter on a Cyrillic layout: the place's letter", "ф", "KeyA", alt, extendedKey(30)},
        {"Ctrl+A", "a", "KeyA", ctrl, "\x01"},
        {"Ctrl+Z", "z", "KeyZ", ctrl, "\x1a"},
        {"Ctrl+digit gives nothing", "1", "Digit1", ctrl, none},
        {"AltGr as AltGraph makes its character", "@", "KeyQ", altGraph, "@"},
        {"AltGr as Ctrl+Alt makes its character", "@", "KeyQ", ctrl | alt, "@"},
        {"a dead key alone", "Dead", "BracketRight", 0, none},
        {"Shift alone", "Shift", "ShiftLeft", shift, none},
        {"Num Lock", "NumLock", "NumLock", 0, none},
        {"an unidentified key", "Unidentified", "", 0, none},
        {"a key named with a single F", "F", "KeyF", shift, "F"},
    };
    // clang-format on
    for (const BrowserKeyCase& c : cases) EXPECT_EQ(browserKeyText({c.key, c.code, c.modifiers}), c.text) << c.name;
}

}  // namespace
}  // namespace zandrovia
