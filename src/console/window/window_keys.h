// SPDX-License-Identifier: GPL-2.0-or-later
// window_keys.h: SDL key and text events to key texts, as the terminal gives them, and
// to the presses and releases of the game's key repeat.
//
//   WindowKeys keys;                                               // one per window
//   for (auto& c : keyDownChanges(keys, event.key)) apply(c);      // on SDL_KEYDOWN
//   for (auto& c : textChanges(keys, event.text.text)) apply(c);   // on SDL_TEXTINPUT
//   for (auto& c : keyUpChanges(keys, event.key)) apply(c);        // on SDL_KEYUP
//   forgetHeldKeys(keys);                                          // the focus went elsewhere
//
// Keys that make a character (letters, digits, punctuation, Space, keypad digits with
// Num Lock on, dead-key compositions) arrive through text input and are converted to
// code page 437; keys that make none (arrows, editing keys, F1..F12, Enter, Backspace,
// Tab, Esc, Alt+letter, Ctrl+letter) come from the key event. Either way the key text
// is remembered under the physical key that made it, so that its release lets go of
// the same text whatever Shift or Num Lock did in between. SDL's own repeats give
// nothing: held keys repeat in the core. Pure functions: they work without a display.
#pragma once

#ifdef ZANDROVIA_HAVE_SDL2

#include <SDL_events.h>
#include <SDL_keycode.h>

#include <string>
#include <vector>

namespace zandrovia {

enum class KeyAction { NONE, KEY, SAVE_PICTURE, TOGGLE_FULL_SCREEN };

struct KeyPress {
    KeyAction action = KeyAction::NONE;
    std::string key;                // the key text when action is KEY
};

struct HeldWindowKey {
    SDL_Scancode scancode;          // the physical key
    std::string key;                // the key text its press gave
};

struct WindowKeys {
    bool swallowText = false;       // the key event gave the key text; its text event is a copy
    // The key down a text event would belong to: the last one, until it is let go.
    SDL_Scancode textOf = SDL_SCANCODE_UNKNOWN;
    bool textOfRepeat = false;      // ... and it was one of SDL's repeats
    std::vector<HeldWindowKey> held;
};

// The key text of a key event, or what the window does with it; NONE when its text
// event will give the key, or when the key gives nothing.
KeyPress keyDown(WindowKeys& keys, SDL_Keycode sym, uint16_t mod);
// The key texts of a text event's characters, in order; characters code page 437 lacks
// are dropped, and so is the copy of a key keyDown already gave.
std::vector<std::string> textKeys(WindowKeys& keys, const char* utf8Text);

struct KeyChange {
    enum What {
        PRESS,                      // a key goes down and stays held until its RELEASE
        RELEASE,
        TYPE,                       // a key goes in once, nothing holds it (composed or pasted text)
        SAVE_PICTURE,
        TOGGLE_FULL_SCREEN,
    } what;
    std::string key;                // the key text of PRESS, RELEASE and TYPE
    bool operator==(const KeyChange&) const = default;
};

std::vector<KeyChange> keyDownChanges(WindowKeys& keys, const SDL_KeyboardEvent& event);
std::vector<KeyChange> textChanges(WindowKeys& keys, const char* utf8Text);
std::vector<KeyChange> keyUpChanges(WindowKeys& keys, const SDL_KeyboardEvent& event);
// Nothing is held any more; the caller lets go of the core's keys as well.
void forgetHeldKeys(WindowKeys& keys);

}  // namespace zandrovia

#endif
