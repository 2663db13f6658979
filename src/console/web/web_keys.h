// SPDX-License-Identifier: GPL-2.0-or-later
// web_keys.h: the browser's key events to key texts, as the window gives them.
//
//   std::string key = browserKeyText({event.key, event.code, modifiers});
//   if (!key.empty()) pushKey(key);
//
// A browser tells the character a key makes (event.key, with the keyboard layout,
// Shift, AltGr and dead keys applied) and its place (event.code). Characters become
// their code page 437 code (those the code page lacks are dropped); the named keys
// (arrows, editing keys, F1..F12, Enter, Backspace, Tab, Esc) become the terminal's
// key texts; Alt+letter the letter's extended key and Ctrl+letter its control code.
// The keypad gives digits with Num Lock on and the arrow and editing keys with it off,
// as the browser names them. Pure: it runs without a browser.
//
// A pad (a gamepad, or the page's on-screen pad) names its controls instead, and
// padKeyText turns them into the key the game would have been given:
//
//   std::string key = padKeyText(player, "Fire", theGame());
#pragma once

#include "console/console.h"

#include <string>
#include <string_view>

namespace zandrovia {

inline constexpr int BROWSER_SHIFT = 1, BROWSER_CTRL = 2, BROWSER_ALT = 4, BROWSER_ALT_GRAPH = 8;

struct BrowserKeyEvent {
    std::string_view key;   // KeyboardEvent.key: "a", "ñ", "ArrowUp", "F5", "Dead" ...
    std::string_view code;  // KeyboardEvent.code: "KeyA", "Numpad8" ...
    int modifiers = 0;      // BROWSER_SHIFT | BROWSER_CTRL | BROWSER_ALT | BROWSER_ALT_GRAPH
};

// The key text of a keydown the page passed on (repeats included), empty when the key
// gives none (a modifier, a dead key).
std::string browserKeyText(const BrowserKeyEvent& event);

// The key text of a pad's control ("Up", "Right", "Down", "Left", "Fire", "Enter", "Esc")
// for the pad of player 1..4. In a match the directions and Fire are that player's bound
// keys and Enter is nothing; in the menus any pad gives the arrows, Enter for Fire and
// Enter; before the game has set any keys (its first screen, which asks for a language
// by number) Left is 1 and Right is 2. Esc is Esc everywhere. Empty: no key.
std::string padKeyText(int player, std::string_view control, const GameInterface& game);

}  // namespace zandrovia
