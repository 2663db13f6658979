// window_keys.h: SDL key and text events to key texts, as the terminal gives them.
//
//   WindowKeys keys;                                  // one per window
//   KeyPress press = keyDown(keys, sym, mod);         // on SDL_KEYDOWN
//   if (press.action == KeyAction::KEY) pushKey(press.key);
//   for (auto& k : textKeys(keys, event.text.text)) pushKey(k);   // on SDL_TEXTINPUT
//
// Keys that make a character (letters, digits, punctuation, Space, keypad digits with
// Num Lock on, dead-key compositions) arrive through text input and are converted to
// code page 437; keys that make none (arrows, editing keys, F1..F12, Enter, Backspace,
// Tab, Esc, Alt+letter, Ctrl+letter) come from the key event. Pure functions: they
// work without a display.
#pragma once

#ifdef ZANDROVIA_HAVE_SDL2

#include <SDL_keycode.h>

#include <string>
#include <vector>

namespace zandrovia {

enum class KeyAction { NONE, KEY, SAVE_PICTURE, TOGGLE_FULL_SCREEN };

struct KeyPress {
    KeyAction action = KeyAction::NONE;
    std::string key;                // the key text when action is KEY
};

struct WindowKeys {
    bool swallowText = false;       // the key event gave the key text; its text event is a copy
};

// Called by the window for every SDL_KEYDOWN, repeats included.
KeyPress keyDown(WindowKeys& keys, SDL_Keycode sym, uint16_t mod);
// Called by the window for every SDL_TEXTINPUT: the key texts of its characters, in order;
// characters code page 437 lacks are dropped.
std::vector<std::string> textKeys(WindowKeys& keys, const char* utf8Text);

}  // namespace zandrovia

#endif
